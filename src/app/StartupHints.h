#pragma once

#include <QList>
#include <QString>

class QWidget;

// The hints given to controls when the program starts, in the order they are given.
struct StartupHint
{
    QString control;
    QString hint;     // empty when copied
    QString copyFrom; // the control whose hint is taken at that moment
};

const QList<StartupHint>& startupHints();
// Gives every existing control under root its start-up hint; missing controls are skipped.
void applyStartupHints(QWidget* root);
