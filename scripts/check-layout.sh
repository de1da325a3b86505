#!/usr/bin/env bash
# Fails when a file outside platform/ (and outside tools and tests, which may use what they like) includes a
# system or third-party header that belongs behind a platform layer.
set -u
root=${1:-.}
cd "$root" || exit 2
pat='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL|GL/|GLES|EGL|AL/|imgui|sys/|netinet/|arpa/|netdb|unistd|fcntl|dlfcn|signal|ucontext|execinfo|spawn|pthread|poll\.h|ifaddrs|net/|dirent|windows)'
hits=$(grep -rnE "$pat" --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' . \
  | grep -vE '^\./(platform|tools|tests|build[^/]*|\.git)/' )
if [ -n "$hits" ]; then
  echo "system headers included outside platform/:"
  echo "$hits"
  exit 1
fi
echo "layout ok"
