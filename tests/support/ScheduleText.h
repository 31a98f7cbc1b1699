#pragma once

#include <QStringList>

class RaceStore;

// The stored heat schedule as "car@lane car@lane | car@lane ...", heat by heat in running order.
QString scheduleText(const RaceStore& store);

// The stored results as "car@lane=time", four decimals, in the order they were stored.
QStringList resultText(const RaceStore& store);
