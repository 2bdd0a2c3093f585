#pragma once
// The main window's pages, which its header only names: for the window's own
// code and for whatever reaches into a page through the window.
#include "gui/MainWindowForm/Pages/CompassPage.h"
#include "gui/MainWindowForm/Pages/DepthTimersPanel.h"
#include "gui/MainWindowForm/Pages/MainMenu.h"
#include "gui/MainWindowForm/Pages/MainStatusBar.h"
#include "gui/MainWindowForm/Pages/PlanningPage.h"
#include "gui/MainWindowForm/Pages/RawDataPage.h"
#include "gui/MainWindowForm/Pages/StatusCaption.h"
#include "gui/MainWindowForm/Pages/SurveyActionsPage.h"
#include "gui/MainWindowForm/Pages/SurveyLogPage.h"
#include "gui/MainWindowForm/Pages/TimeDepthPage.h"
#include "gui/MainWindowForm/Pages/TopDownPage.h"
