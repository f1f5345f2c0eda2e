#!/bin/sh
# qemu_binfmt.sh QEMU_ARCH...: makes the kernel run each architecture's binaries through
# qemu-user-static (binfmt_misc), mounting binfmt_misc and registering the interpreter from
# /usr/lib/binfmt.d/ where needed. The cross-built suite starts the door from tests and from tmux,
# so an emulator that only ctest knew about would not do. Where this cannot be had, one line says
# why and the exit status is 1: a portability run must never pass by running nothing.
set -u

misc=/proc/sys/fs/binfmt_misc

fail() {
  echo "binfmt_misc cannot run $1 binaries here: $2" >&2
  exit 1
}

for arch in "$@"; do
  entry=$misc/qemu-$arch
  conf=/usr/lib/binfmt.d/qemu-$arch.conf
  if [ ! -e "$misc/register" ]; then
    mount -t binfmt_misc binfmt_misc "$misc" 2>/dev/null \
      || fail "$arch" "binfmt_misc is not mounted on $misc and mounting it failed"
  fi
  [ "$(cat "$misc/status")" = enabled ] || { echo 1 > "$misc/status"; } 2>/dev/null \
    || fail "$arch" "binfmt_misc is switched off and could not be switched on"
  if [ ! -e "$entry" ]; then
    [ -r "$conf" ] || fail "$arch" "$conf is missing (install qemu-user-static)"
    # A .conf line is the register string itself; the kernel takes one entry per write.
    { grep -v '^[#;]' "$conf" | grep . | head -n 1 > "$misc/register"; } 2>/dev/null \
      || fail "$arch" "registering $conf was refused"
  fi
  [ "$(head -n 1 "$entry" 2>/dev/null)" = enabled ] || { echo 1 > "$entry"; } 2>/dev/null \
    || fail "$arch" "its entry $entry is disabled and could not be enabled"
  interpreter=$(sed -n 's/^interpreter //p' "$entry")
  [ -x "$interpreter" ] || fail "$arch" "its interpreter $interpreter is missing"
done
