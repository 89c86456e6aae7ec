#pragma once
// Work that may take whole cores for seconds (measuring the levels of a
// list) runs beside the window on a machine of two cores: its thread yields
// to the window's whenever both want a core.
namespace platform {

// Lowers the calling thread's scheduling priority for good (nice 10). A
// thread cannot raise it again without privileges, so only threads that do
// nothing but background work call this. Failing to lower it is harmless:
// the work only competes as before.
void MakeThisThreadBackground() noexcept;

}  // namespace platform
