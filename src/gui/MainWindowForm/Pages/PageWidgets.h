#pragma once
// The pieces the main window's pages are built of: the window's face, push
// buttons that show and trigger an action, rows of buttons under a view,
// tab sheets, actions and popup menus.
//
// A button made for a row is first made with the window as its parent and
// moved into its row afterwards, as all of the window's are: the window's
// tab order follows the order in which its controls joined it.
#include <initializer_list>

#include <QFont>

class QAction;
class QMenu;
class QObject;
class QPushButton;
class QTabWidget;
class QWidget;

namespace PageWidgets {

// The face and size the main window was designed with.
inline constexpr const char* FontFace = "Tahoma";
inline constexpr int DesignedFontSize = 8;
// The source of the pages' log lines: the window's.
inline constexpr const char* LogSource = "MainWindowForm";

// Its stand-in at a point size, and at a pixel size (at least 1).
QFont FaceFont(int points);
QFont FacePixels(int pixels);

// An action named `name` owned by `owner`.
QAction* MakeAction(QObject* owner, const char* name, const char* caption);
// `button`, named `name`, shows and triggers `action`: its caption, enabled
// and visible state follow the action's.
QPushButton* BindToAction(QPushButton* button, const char* name, QAction* action);
// A push button that shows and triggers an action.
QPushButton* ActionButton(QWidget* parent, const char* name, QAction* action);
QPushButton* Button(QWidget* parent, const char* name, const char* caption);
// "Edit On" and "Edit Off", one of them down, as a speed-button group has.
void EditButtons(QWidget* parent, QPushButton*& on, QPushButton*& off, const char* onName, const char* offName);
// A row of buttons sharing its width. Whenever its size changes, its
// buttons' captions are fitted to its window's font (FitButtonCaptions).
QWidget* ButtonRow(QWidget* parent, const char* name, std::initializer_list<QWidget*> buttons);
// The buttons of a row keep `font` unless their caption would not fit; then
// they take the largest size at which it does.
void FitButtonCaptions(QWidget* row, const QFont& font);
// A tab sheet: its views filling the space above a row of buttons (a view
// of fixed height keeps it).
QWidget* TabSheet(const char* name, std::initializer_list<QWidget*> above, QWidget* buttons);

// Adds the actions in order; a null one adds a separator.
void AddMenuItems(QMenu* menu, std::initializer_list<QAction*> actions);
// A popup menu of `owner`, named `name`, that a right click on `widget` opens.
QMenu* PopupMenu(QWidget* owner, const char* name, QWidget* widget);

// Every tab of the control this wide, its caption centred without padding.
void SetTabWidth(QTabWidget* control, int width);

}  // namespace PageWidgets
