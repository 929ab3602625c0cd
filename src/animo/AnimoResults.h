#pragma once

// The result codes of the library's entry points: the values of the system's HRESULTs, so that a host
// reads them as it would read those of any control library.
namespace AnimoResult {

enum : long {
    Ok = 0,                               // S_OK
    OkFalse = 1,                          // S_FALSE
    InvalidPointer = 0x80004003L,         // E_POINTER
    MemberNotFound = 0x80020003L,         // DISP_E_MEMBERNOTFOUND
    TypeMismatch = 0x80020005L,           // DISP_E_TYPEMISMATCH
    Exception = 0x80020009L,              // DISP_E_EXCEPTION
    BadParameterCount = 0x8002000EL,      // DISP_E_BADPARAMCOUNT
    ClassNotAvailable = 0x80040111L,      // CLASS_E_CLASSNOTAVAILABLE
    ClassRegistrationFailed = 0x80040201L // SELFREG_E_CLASS
};

} // namespace AnimoResult
