#pragma once
// Resource ids of the SMS registration, signature and notice dialogs.

inline constexpr int IDD_SMS_SIGNATURE = 319;
inline constexpr int IDD_SMS_REGISTER = 320;
inline constexpr int IDD_SMS_NOTICE = 321;

// Registration.
inline constexpr int IDC_SMSREG_INFO = 1141;
inline constexpr int IDC_SMSREG_PASSWORD = 1390;
inline constexpr int IDC_SMSREG_CONFIRM = 1391;
inline constexpr int IDC_SMSREG_MOBILE = 1338;

// Signature: the check box, the text and the kind buttons.
inline constexpr int IDC_SMSSIG_AUTOINSERT = 1388;
inline constexpr int IDC_SMSSIG_TEXT = 1156;
inline constexpr int IDC_SMSSIG_NONE = 1380;
inline constexpr int IDC_SMSSIG_CUSTOM = 1381;
inline constexpr int IDC_SMSSIG_NAME = 1382;
inline constexpr int IDC_SMSSIG_MOBILE = 1383;
inline constexpr int IDC_SMSSIG_NAME_MOBILE = 1384;
inline constexpr int IDC_SMSSIG_REGMOBILE = 1385;
inline constexpr int IDC_SMSSIG_NAME_REGMOBILE = 1386;

// Notice: the "don't show again" box and the button to the notice page.
inline constexpr int IDC_SMSNOTICE_DONT_SHOW = 1393;
inline constexpr int IDC_SMSNOTICE_MORE = 4;
