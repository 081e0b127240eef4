// While one lives, the calling thread is held to the permissions of files
// and folders as any user is: root's power to write where they say no
// (CAP_DAC_OVERRIDE) is put aside, and given back when it goes. A test of a
// folder that cannot be written then means the same whoever runs it, on any
// machine, with no folder that only some machines lock for root.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velutra::testing {

class HeldToPermissions {
 public:
  HeldToPermissions() {
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct held[2] = {saved_[0], saved_[1]};
    held[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
    ok_ = ::syscall(SYS_capset, &header_, held) == 0;
  }
  ~HeldToPermissions() {
    if (ok_) ::syscall(SYS_capset, &header_, saved_);
  }
  HeldToPermissions(const HeldToPermissions&) = delete;
  HeldToPermissions& operator=(const HeldToPermissions&) = delete;

  // Whether the thread is held so now.
  bool ok() const { return ok_; }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  bool ok_ = false;
};

}  // namespace velutra::testing
