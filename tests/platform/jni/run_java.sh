#!/usr/bin/env bash
# Runs one JVM test against libgravok. A library built with a sanitizer needs that sanitizer's
# runtime loaded before the VM: it is preloaded, with the options a VM needs (it handles SIGSEGV
# itself and keeps memory the leak checker would report). When the VM cannot start that way the
# test is skipped (exit 77) with the reason, rather than failing for the VM's sake.
# usage: run_java.sh none|asan|tsan JAVA CLASSPATH LIBDIRS MAINCLASS [ARGS...]
set -u
sanitizer=$1 java=$2 classpath=$3 libdirs=$4 main=$5
shift 5

case "$sanitizer" in
  asan)
    runtime=$(${CXX:-g++} -print-file-name=libasan.so)
    export LD_PRELOAD=$runtime
    export ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0:use_sigaltstack=0
    ;;
  tsan)
    runtime=$(${CXX:-g++} -print-file-name=libtsan.so)
    export LD_PRELOAD=$runtime
    here=$(cd "$(dirname "$0")" && pwd)
    export TSAN_OPTIONS="handle_segv=0:report_signal_unsafe=0:halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tsan-jvm.supp"
    ;;
esac

if [ "$sanitizer" != none ] && ! "$java" -Xshare:off -version >/dev/null 2>&1; then
  echo "SKIPPED: the JVM does not start with the $sanitizer runtime preloaded ($runtime)"
  exit 77
fi

workdir=$(mktemp -d)
trap 'rm -rf "$workdir"' EXIT
"$java" -Xcheck:jni -Xshare:off -cp "$classpath" -Djava.library.path="$libdirs" "$main" "$workdir" "$@"
