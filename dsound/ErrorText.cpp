/*
 * Maps result codes to fixed sentences by a linear search through one constant table, and puts a
 * caller's context in front of them. Both functions build a new string on each call and share only
 * that read-only table, so they need no lock. A code without a row gets a generic text, not an
 * error.
 */
#include <string>

#include "dsound/DSound.h"

namespace {

struct ResultText {
  // Compared for equality, so a success code other than DS_OK, such as 1, finds no row.
  HRESULT code;
  const char* text;
};

// UTF-8: the out-of-memory text keeps its acute accent (U+00B4), not an apostrophe.
constexpr ResultText kResultTexts[] = {
    {DS_OK, "The request completed successfully."},
    {DSERR_UNSUPPORTED, "The function called is not supported at this time."},
    {DSERR_NOINTERFACE, "The requested COM interface is not available."},
    {DSERR_GENERIC, "An undetermined error occurred inside the DirectSound subsystem."},
    {DSERR_NOAGGREGATION, "The object does not support aggregation."},
    {DSERR_OUTOFMEMORY,
     "The DirectSound subsystem could not allocate sufficient memory to complete the "
     "caller\u00B4s request."},
    {DSERR_INVALIDPARAM, "An invalid parameter was passed to the returning function."},
    {DSERR_ALLOCATED,
     "The request failed because resources, such as a priority level, were already in use "
     "by another caller."},
    {DSERR_CONTROLUNAVAIL,
     "The control (volume, pan, and so forth) requested by the caller is not available."},
    {DSERR_INVALIDCALL, "This function is not valid for the current state of this object."},
    {DSERR_PRIOLEVELNEEDED,
     "The caller does not have the priority level required for the function to succeed."},
    {DSERR_BADFORMAT, "The specified wave format is not supported."},
    {DSERR_NODRIVER, "No sound driver is available for use."},
    {DSERR_ALREADYINITIALIZED, "The object is already initialized."},
    {DSERR_BUFFERLOST, "The buffer memory has been lost and must be restored."},
    {DSERR_OTHERAPPHASPRIO,
     "Another application has a higher priority level, preventing this call from "
     "succeeding."},
    {DSERR_UNINITIALIZED,
     "The IDirectSound::Initialize method has not been called or has not been called "
     "successfully before other methods were called."},
};

}  // namespace

// A new result constant needs its own row in the table, or it reads as unrecognized here.
std::string DSoundErrorText(HRESULT result) {
  for (const auto& entry : kResultTexts) {
    if (entry.code == result) return entry.text;
  }
  return "Unrecognized Error";
}

// DSERR_NODRIVER with the context "Play" gives "Play: No sound driver is available for use."; an
// empty context still leaves the leading colon.
std::string FormatDSError(const std::string& context, HRESULT result) {
  return context + ": " + DSoundErrorText(result);
}
