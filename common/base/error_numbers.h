// Every error number the programs, the stand-in and the tests name, in one
// place. Portable code cannot take COM's headers, so the HRESULTs it names
// are written here as numbers.
#pragma once

#include <cstdint>

namespace titleblock {

// Error numbers of the programs' own failures, in the manner of the classic
// runtime's numbers so that they read familiar in a debugger.
namespace errors {
constexpr std::int32_t kOverflow = 6;
constexpr std::int32_t kDivisionByZero = 11;
constexpr std::int32_t kTypeMismatch = 13;
constexpr std::int32_t kFileNotFound = 53;
constexpr std::int32_t kBadFileMode = 54;
constexpr std::int32_t kBadRecord = 62;        // input past end / record that does not parse
constexpr std::int32_t kFileWriteFailed = 57;  // device I/O error
constexpr std::int32_t kPathNotFound = 76;
constexpr std::int32_t kNoObject = 91;  // object variable not set
constexpr std::int32_t kInvalidCall = 5;
constexpr std::int32_t kCancelled = 18;              // user interrupt: the progress window closed during the run
constexpr std::int32_t kObjectUnloaded = 364;        // frmProgress is gone
constexpr std::int32_t kInvalidPropertyValue = 380;  // a bar setting the bar refuses

constexpr std::int32_t kFileReadFailed = 75;      // path/file access error: a file opened that cannot be read
constexpr std::int32_t kInvalidFileFormat = 321;  // a workbook where text was expected
}  // namespace errors

// HRESULTs as our Failures carry them (signed 32-bit).
namespace hresults {
constexpr std::int32_t kDispException = static_cast<std::int32_t>(0x80020009);   // DISP_E_EXCEPTION
constexpr std::int32_t kUnknownName = static_cast<std::int32_t>(0x80020006);     // DISP_E_UNKNOWNNAME
constexpr std::int32_t kMemberNotFound = static_cast<std::int32_t>(0x80020003);  // DISP_E_MEMBERNOTFOUND
constexpr std::int32_t kTypeMismatch = static_cast<std::int32_t>(0x80020005);    // DISP_E_TYPEMISMATCH
constexpr std::int32_t kBadParamCount = static_cast<std::int32_t>(0x8002000E);   // DISP_E_BADPARAMCOUNT
constexpr std::int32_t kDisconnected = static_cast<std::int32_t>(0x80010108);    // RPC_E_DISCONNECTED
constexpr std::int32_t kAccessDenied = static_cast<std::int32_t>(0x80070005);    // E_ACCESSDENIED
constexpr std::int32_t kFail = static_cast<std::int32_t>(0x80004005);            // E_FAIL
constexpr std::int32_t kCallRejected = static_cast<std::int32_t>(0x80010001);    // RPC_E_CALL_REJECTED
constexpr std::int32_t kRetryLater = static_cast<std::int32_t>(0x8001010A);      // RPC_E_SERVERCALL_RETRYLATER
constexpr std::int32_t kCallCanceled = static_cast<std::int32_t>(0x80010002);    // RPC_E_CALL_CANCELED

// The HRESULTs by which COM says that the server has ended or cannot be
// reached any more.
inline constexpr std::int32_t kServerGone[] = {
    static_cast<std::int32_t>(0x80010006),  // RPC_E_CONNECTION_TERMINATED
    static_cast<std::int32_t>(0x80010007),  // RPC_E_SERVER_DIED
    static_cast<std::int32_t>(0x80010012),  // RPC_E_SERVER_DIED_DNE
    kDisconnected,
    static_cast<std::int32_t>(0x800401FD),  // CO_E_OBJNOTCONNECTED
    static_cast<std::int32_t>(0x800706BA),  // RPC_S_SERVER_UNAVAILABLE
    static_cast<std::int32_t>(0x800706BE),  // RPC_S_CALL_FAILED
    static_cast<std::int32_t>(0x800706BF),  // RPC_S_CALL_FAILED_DNE
};

// The HRESULTs of a call that the server still turned away when the busy
// wait ran out, or that was given up on unanswered: the CAD application did
// not answer.
inline constexpr std::int32_t kNoAnswer[] = {kCallRejected, kRetryLater, kCallCanceled};
}  // namespace hresults

}  // namespace titleblock
