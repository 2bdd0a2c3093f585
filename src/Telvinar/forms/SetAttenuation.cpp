/*
 * Modal dialog that shows and changes the attenuation of the uphole and downhole modems, each with
 * a column of type, level and Set button. Lists and selections come from the connection's modem
 * state, and both Set buttons end in SendSetting. That method sends the setting, notes it as sent,
 * asks the modems for their status and selects again from the state. A level's position in its
 * list serves as its number and a type's position as its mode, so the order of the items carries
 * meaning.
 */
#include "Telvinar/forms/SetAttenuation.h"

#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QPushButton>

#include "Telvinar/Actions/ShowAttenuationAction.h"
#include "Telvinar/Commander/TelvinarModemCommander.h"
#include "Telvinar/Connection/Connections.h"
#include "Telvinar/Connection/UtilityDialogs.h"
#include "core/Connections/Communicator.h"
#include "core/Connections/ConnectionState.h"
#include "core/Lintrel/ModemAttenuation.h"
#include "core/ViewFramework/ProgressView.h"
#include "gui/QtPlatform/Fonts.h"
#include "gui/QtPlatform/RadioGroup.h"
#include "platform/MessageBoxCodes.h"
#include "platform/UiServices.h"

namespace Telvinar {

namespace {

TModemState& Modems(TConnections& connections)
{
    return connections.ActiveConnection().ConnectionState().ModemCommunicator();
}

// Qt selects the first item when one is added to an empty combo box. The index is therefore
// cleared last, so that no level looks chosen until SelectCurrentLevels picks one.
void FillCombo(QComboBox* combo, const std::vector<std::string>& items)
{
    combo->clear();
    for (const std::string& item : items) combo->addItem(QString::fromStdString(item));
    combo->setCurrentIndex(-1);
}

}  // namespace

TSetAttenuation::TSetAttenuation(QWidget* owner, TConnections& connections)
    : QDialog(owner), Connections(connections)
{
    setObjectName("SetAttenuation");
    setWindowTitle("Set Attenuation");
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight);
    setFont(UiFontPx(11));

    const int half = ClientWidth / 2;
    // One body builds both columns. The widget members come in as references to pointers, so each
    // call fills the members of its own side; `prefix` goes into the object names and `left`
    // shifts the whole column.
    const auto column = [&](int left, const char* title, const char* prefix, QLabel*& label, TRadioGroup*& group,
                            QLabel*& levelLabel, QComboBox*& combo, QPushButton*& button) {
        const int width = half - 8;
        label = new QLabel(title, this);
        label->setObjectName(QString(prefix) + "AttenuationLabel");
        label->setFont(UiFontPx(13));
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(left + 4, 2, width, 18);
        group = new TRadioGroup("Attenuation Type", {"Automatic", "Manual"}, 2, this);
        group->setObjectName(QString(prefix) + "AttenuationTypeRadioGroup");
        group->setGeometry(left + 4, 20, width, 50);
        group->OnClick = [this] { AttenuationTypeRadioGroupClick(); };
        levelLabel = new QLabel("Select Attenuation Level:", this);
        levelLabel->setObjectName(QString(prefix) + "AttenuationLevelLabel");
        levelLabel->setGeometry(left + 4, 71, width, 16);
        combo = new QComboBox(this);
        combo->setObjectName(QString(prefix) + "AttenuationLevelComboBox");
        combo->setEditable(true);
        // NoInsert keeps typed text from becoming a new item. SendSetting uses the index as the
        // level, so the rows must stay those of the modem state.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        combo->setGeometry(left + 4, 87, width, 24);
        button = new QPushButton(title, this);
        button->setObjectName(QString("Set") + prefix + "AttenuationBtn");
        button->setGeometry(left + 4, 112, width, 25);
    };
    column(0, "Set UH Attenuation", "UH", UHAttenuationLabel, UHAttenuationTypeRadioGroup, UHAttenuationLevelLabel,
           UHAttenuationLevelComboBox, SetUHAttenuationBtn);
    column(half, "Set DH Attenuation", "DH", DHAttenuationLabel, DHAttenuationTypeRadioGroup,
           DHAttenuationLevelLabel, DHAttenuationLevelComboBox, SetDHAttenuationBtn);
    SetUHAttenuationBtn->setObjectName("SetUHAttenuationBtn");
    SetDHAttenuationBtn->setObjectName("SetDHAttenuationBtn");
    connect(SetUHAttenuationBtn, &QPushButton::clicked, this, [this] { SetUHAttenuationBtnClick(); });
    connect(SetDHAttenuationBtn, &QPushButton::clicked, this, [this] { SetDHAttenuationBtnClick(); });

    AttenuationStatusLabel = new QLabel(this);
    AttenuationStatusLabel->setObjectName("AttenuationStatusLabel");
    AttenuationStatusLabel->setWordWrap(true);
    AttenuationStatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    AttenuationStatusLabel->setGeometry(4, StatusTop, ClientWidth - 8, StatusHeight);

    DoneBtn = new QPushButton("Done", this);
    DoneBtn->setObjectName("DoneBtn");
    DoneBtn->setGeometry(0, ClientHeight - DoneHeight, ClientWidth, DoneHeight);
    connect(DoneBtn, &QPushButton::clicked, this, &QDialog::accept);

    // The lists are filled before the types are looked at; the call after it then sets each level
    // box to match its radio group.
    FillLevelLists();
    AttenuationTypeRadioGroupClick();
}

void TSetAttenuation::Install()
{
    // The dialog lives on the stack of this callback: exec() returns when it is closed, and the
    // object is destroyed right after. The connections are held by reference and must last that
    // long.
    TUtilityDialogs::InstallAttenuation([](TConnections& connections) {
        TSetAttenuation dialog(QApplication::activeWindow(), connections);
        dialog.exec();
    });
}

void TSetAttenuation::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TSetAttenuation::FormShow()
{
    if (!Connections.GetCommunicator()->bIsConnected()) DisableControls();
    FillLevelLists();
    ShowAttenuationTypes();
}

void TSetAttenuation::DisableControls()
{
    // Nothing enables these again: a dialog opened without a link sends nothing.
    for (TRadioGroup* group : {UHAttenuationTypeRadioGroup, DHAttenuationTypeRadioGroup}) {
        group->SetItemIndex(-1);
        group->setEnabled(false);
    }
    for (QComboBox* combo : {UHAttenuationLevelComboBox, DHAttenuationLevelComboBox}) {
        combo->setCurrentIndex(-1);
        combo->setEnabled(false);
    }
    SetUHAttenuationBtn->setEnabled(false);
    SetDHAttenuationBtn->setEnabled(false);
}

void TSetAttenuation::FillLevelLists()
{
    std::vector<std::string> levels;
    Modems(Connections).FillUHAttenuationLevels(levels);
    FillCombo(UHAttenuationLevelComboBox, levels);
    // The same vector serves both modems, so it is emptied in between to keep uphole levels out of
    // the downhole list. The selection comes last, because FillCombo leaves each box without one.
    levels.clear();
    Modems(Connections).FillDHAttenuationLevels(levels);
    FillCombo(DHAttenuationLevelComboBox, levels);
    SelectCurrentLevels();
}

// The level is used directly as a row. In a list of eight entries, level 7 selects the last one,
// while 8 or -1 leaves the selection as it was.
void TSetAttenuation::SelectCurrentLevels()
{
    const auto select = [](QComboBox* combo, std::int32_t level) {
        if (level >= 0 && level < combo->count()) combo->setCurrentIndex(level);
    };
    select(UHAttenuationLevelComboBox, Modems(Connections).GetUHAttenuationLevel());
    select(DHAttenuationLevelComboBox, Modems(Connections).GetDHAttenuationLevel());
}

// The mode is used directly as the item index. With the two items Automatic and Manual, 0 and 1
// are taken and 2 is ignored, which leaves the group as it was. The closing call brings the level
// boxes in line with the types.
void TSetAttenuation::ShowAttenuationTypes()
{
    TModemState& modems = Modems(Connections);
    const auto show = [](TRadioGroup* group, std::int32_t mode) {
        if (mode < group->Count()) group->SetItemIndex(mode);
    };
    show(UHAttenuationTypeRadioGroup, modems.Uphole.Attenuation().GetMode());
    show(DHAttenuationTypeRadioGroup, modems.Downhole.Attenuation().GetMode());
    AttenuationTypeRadioGroupClick();
}

// A level can be chosen while the type is Manual; under Automatic, or with no type selected, the
// box is disabled. The two modems are judged separately, though a click on either group updates
// both.
void TSetAttenuation::AttenuationTypeRadioGroupClick()
{
    UHAttenuationLevelComboBox->setEnabled(UHAttenuationTypeRadioGroup->ItemIndex() == ManualItem);
    DHAttenuationLevelComboBox->setEnabled(DHAttenuationTypeRadioGroup->ItemIndex() == ManualItem);
}

void TSetAttenuation::SetUHAttenuationBtnClick() { SendSetting(true); }

void TSetAttenuation::SetDHAttenuationBtnClick() { SendSetting(false); }

void TSetAttenuation::SendSetting(bool uphole)
{
    QComboBox* combo = uphole ? UHAttenuationLevelComboBox : DHAttenuationLevelComboBox;
    TRadioGroup* group = uphole ? UHAttenuationTypeRadioGroup : DHAttenuationTypeRadioGroup;
    // A usable list has "0 - " in its first entry. An empty list, or one that starts with other
    // text, has no row that could serve as a level number, so nothing is sent.
    if (combo->count() == 0 || !combo->itemText(0).contains("0 - ")) {
        Message("No Attenuation Levels to set!");
        return;
    }
    // The exchange lets the window repaint: meanwhile no second click may
    // start another on the same link.
    struct TBusy {
        // Tied to the scope, so each return below restores the cursor and enables the dialog
        // again. Enabling the dialog does not enable a child that was disabled on its own, such as
        // a level box under Automatic.
        QWidget& dialog;
        explicit TBusy(QWidget& d) : dialog(d)
        {
            dialog.setEnabled(false);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        ~TBusy()
        {
            QApplication::restoreOverrideCursor();
            dialog.setEnabled(true);
        }
    } busy(*this);
    // The code is made from the row of the level and the index of the type, not from the texts
    // shown.
    const std::string code = TModemAttenuation::MakeSettingCode(combo->currentIndex(), group->ItemIndex());
    const std::string modem = uphole ? "UH" : "DH";
    ShowStatus("Sending " + modem + " attenuation setting...");
    ICommunicator& comm = *Connections.GetCommunicator();
    if (!TModemCommunicator::SetAttenuation(comm, code, uphole)) {
        ShowStatus("Could not set " + modem + " attenuation.");
        Message("Could not set attenuation.");
        return;
    }
    // Noted after the send has succeeded, so a failed one leaves no trace in the connections.
    Connections.NoteAttenuationSent(uphole, code);
    // What was sent shows at once; the modem's own report follows it.
    const std::string sent = TShowAttenuationAction::SentText(uphole, code);
    ShowStatus(sent + " Reading it back...");
    // No sink is registered with this local view, so the read back draws no progress of its own;
    // the status label tells the operator instead.
    TProgressView quiet;
    // A failed read back does not undo the setting. The text keeps what was sent, and the
    // selections stay as the operator left them.
    if (!GetModemStatus(comm, quiet)) {
        ShowStatus(sent + " Read back failed: no status from the modems.");
        return;
    }
    TModemState& modems = Modems(Connections);
    ShowStatus(sent + " Read back: " + modem + " " +
               (uphole ? modems.GetUHAttenuationText() : modems.GetDHAttenuationText()) + ".");
    // The level and type are selected again from the state after the read back, so the controls
    // show what the state holds and not what was clicked.
    SelectCurrentLevels();
    ShowAttenuationTypes();
}

void TSetAttenuation::ShowStatus(const std::string& text)
{
    AttenuationStatusLabel->setText(QString::fromStdString(text));
    // Painted now: the next step holds this thread for seconds.
    AttenuationStatusLabel->repaint();
}

// Without installed dialogs the text is dropped. The box has just an OK button, so its answer is
// ignored.
void TSetAttenuation::Message(const char* text)
{
    if (qvp::IUserDialogs* dialogs = qvp::InstalledUserDialogs())
        (void)dialogs->MessageBox(text, windowTitle().toStdString(), qvp::mb::Ok);
}

}  // namespace Telvinar
