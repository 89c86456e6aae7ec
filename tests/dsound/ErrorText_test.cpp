/*
 * Checks the text given for sound error codes, alone and joined to a context string. One test
 * compares chosen codes with their exact wording, the next collects the texts of a list of codes
 * in a set to show that no two are alike, and the last checks the joined message. No device is
 * created, so no output has to be chosen first.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "dsound/DSound.h"

namespace {

TEST(ErrorTextTest, TextsOfTheTableAndTheDefault) {
  // By its sign 1 counts as success and -1 as failure, so codes on both sides of zero must reach
  // the default text.
  struct Case {
    HRESULT code;
    const char* text;
  } cases[] = {
      {DS_OK, "The request completed successfully."},
      {1, "Unrecognized Error"},
      {-1, "Unrecognized Error"},
      {DSERR_OUTOFMEMORY,
       "The DirectSound subsystem could not allocate sufficient memory to complete the "
       "caller\xC2\xB4s request."},
      {DSERR_PRIOLEVELNEEDED,
       "The caller does not have the priority level required for the function to succeed."},
      {DSERR_NODRIVER, "No sound driver is available for use."},
      {DSERR_BUFFERLOST, "The buffer memory has been lost and must be restored."},
      {DSERR_UNINITIALIZED,
       "The IDirectSound::Initialize method has not been called or has not been called "
       "successfully before other methods were called."},
  };
  for (const auto& c : cases) EXPECT_EQ(DSoundErrorText(c.code), c.text) << std::hex << c.code;
}

TEST(ErrorTextTest, EveryCodeOfTheTableHasItsOwnText) {
  const HRESULT codes[] = {
      DSERR_UNSUPPORTED,        DSERR_NOINTERFACE,     DSERR_GENERIC,         DSERR_NOAGGREGATION,
      DSERR_OUTOFMEMORY,        DSERR_INVALIDPARAM,    DSERR_ALLOCATED,       DSERR_CONTROLUNAVAIL,
      DSERR_INVALIDCALL,        DSERR_PRIOLEVELNEEDED, DSERR_BADFORMAT,       DSERR_NODRIVER,
      DSERR_ALREADYINITIALIZED, DSERR_BUFFERLOST,      DSERR_OTHERAPPHASPRIO, DSERR_UNINITIALIZED};
  std::set<std::string> texts;
  for (HRESULT code : codes) {
    std::string text = DSoundErrorText(code);
    // The size check alone would miss a single code without an entry, since the default text is
    // also distinct.
    EXPECT_NE(text, "Unrecognized Error") << std::hex << code;
    texts.insert(text);
  }
  // The set drops duplicates: two codes sharing a text would leave 15 entries for 16 codes.
  EXPECT_EQ(texts.size(), std::size(codes));
}

TEST(ErrorTextTest, FailureMessageIsContextColonBlankText) {
  EXPECT_EQ(FormatDSError("Setzen der Kooperationsebene", DSERR_PRIOLEVELNEEDED),
            "Setzen der Kooperationsebene: The caller does not have the priority level "
            "required for the function to succeed.");
  EXPECT_EQ(FormatDSError("Pufferobjekt anlegen", 42), "Pufferobjekt anlegen: Unrecognized Error");
}

}  // namespace
