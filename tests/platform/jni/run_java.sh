#!/usr/bin/env bash
# Runs one JVM test against libgravok. A library built with a sanitizer needs that sanitizer's
# runtime loaded before the VM: it is preloaded, with the options a VM needs (it handles SIGSEGV
# itself and keeps memory the leak checker would report). When the VM cannot start that way the
# test is skipped (exit 77) with the reason, rather than failing for the VM's sake.
# usage: run_java.sh none|asan|tsan JAVA CLASSPATH LIBDIRS MAINCLASS [ARGS...]
set -u
sanitizer=$1 java=$2 classpath=$3 libdirs=$4 main=$5
shift 5

# A VM loads only libraries of its own CPU: an ARM64 libgravok (the arm64 preset, run under qemu)
# cannot be tried in this machine's x86-64 VM. The ELF header's machine field tells both apart.
elf_machine() { od -An -tu2 -j18 -N2 "$1" 2>/dev/null | tr -d ' '; }
cpu_name() { case $1 in 62) echo x86-64 ;; 183) echo ARM64 ;; *) echo "ELF machine $1" ;; esac; }
library=${libdirs%%:*}/libgravok.so
vm_machine=$(elf_machine "$(readlink -f "$java")")
if [ -f "$library" ] && [ -n "$vm_machine" ] && [ "$(elf_machine "$library")" != "$vm_machine" ]; then
  echo "SKIPPED: libgravok is built for $(cpu_name "$(elf_machine "$library")") and the VM ($java)" \
       "for $(cpu_name "$vm_machine"): a VM loads only libraries of its own CPU"
  exit 77
fi

# The game's crash capture installs signal handlers when the library loads, after the VM's. The
# VM's signal-chaining library keeps the VM's handlers in front and hands ours the signals the
# VM does not claim, as ART's sigchain does on a phone.
jsig=$(dirname "$(readlink -f "$java")")/../lib/libjsig.so
if [ ! -f "$jsig" ]; then
  echo "SKIPPED: the VM has no signal-chaining library ($jsig)"
  exit 77
fi

case "$sanitizer" in
  asan)
    runtime=$(${CXX:-g++} -print-file-name=libasan.so)
    export LD_PRELOAD=$runtime:$jsig
    export ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0:use_sigaltstack=0
    ;;
  tsan)
    # The TSan runtime has to come first, so its sigaction is the one the VM and the game reach
    # and the signal-chaining library never sees the game's handler go in: crash capture would
    # then stand in front of the VM and take its own faults (null checks, safepoint polls), and
    # the VM hangs (a dump of a null check is left behind). No preload order gives both.
    echo "SKIPPED: under ThreadSanitizer the VM cannot keep its signals in front of crash capture"
    exit 77
    ;;
esac

if [ "$sanitizer" != none ] && ! "$java" -Xshare:off -version >/dev/null 2>&1; then
  echo "SKIPPED: the JVM does not start with the $sanitizer runtime preloaded ($runtime)"
  exit 77
fi

[ "$sanitizer" = none ] && export LD_PRELOAD=$jsig

workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
"$java" -Xcheck:jni -Xshare:off -cp "$classpath" -Djava.library.path="$libdirs" "$main" "$workdir" "$@"
