#pragma once

#include <QString>

class RaceStore;

// The stored heat schedule as "car@lane car@lane | car@lane ...", heat by heat in running order.
QString scheduleText(const RaceStore& store);
