#pragma once
// The advice texts of the auto-connect sequence, shown to the operator as
// they stand.
namespace AutoConnectTexts {

inline constexpr const char* ErrorMessage1 = "Uphole interface was found but was not powered. Please turn on.";
inline constexpr const char* ErrorMessage2 = "Wireline is open. Please check line continuity.";
inline constexpr const char* ErrorMessage3 =
    "Wireline was operational but was disconnected while live. Please check line continuity and review wireline "
    "safety procedures.";
inline constexpr const char* ErrorMessage5 =
    "Unable to communicate with the tool directly or through a wireline interface. Please check:\r\n-Cable "
    "connections\r\n-Computer drivers\r\n-Tool batteries";
inline constexpr const char* ErrorMessage6 =
    "Downhole interface is unable to provide enough power to the tool. Resistance in wireline is too high. Please "
    "check and clean wireline connections and collector/slipring.";
inline constexpr const char* ErrorMessage7 =
    "Unable to synchronize software with tool. Please cycle power to the tool and restart connection attempt.";
inline constexpr const char* ErrorMessage8 =
    "Unable to get tool digest. Please cycle power to the tool and restart connection attempt.";
inline constexpr const char* ErrorMessage9 =
    "Unable to clear system flags. Please cycle power to the tool and restart connection attempt.";
inline constexpr const char* ErrorMessage11 =
    "Downhole unit is connected, but unable to communicate. Use the Modem Utility to troubleshoot. Check attenuation "
    "levels are as expeceted.";
inline constexpr const char* ErrorMessage14 = "Error Message 14";
// No calibration of the tool's serial could be made active (none on this
// computer, none read from the tool): the link stands, surveys cannot start.
inline constexpr const char* CalibrationNotLoaded =
    "Calibration not loaded: no valid calibration for this tool was found on the tool or on this computer. A survey "
    "cannot start or be downloaded until it is.";

}  // namespace AutoConnectTexts
