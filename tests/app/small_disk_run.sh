#!/usr/bin/env bash
# Runs a test program in a mount namespace of its own (inside a user
# namespace, so no privilege is needed) with a small tmpfs mounted on a fresh
# folder, named to the program by TESSARY_SMALL_DISK: 8 MiB and 256 inodes,
# so that writes there can fail for lack of room (ENOSPC). The mount ends
# with the program. Exit 77 (skipped) where user namespaces are not allowed.
set -euo pipefail
folder=$(mktemp -d)
trap 'rmdir "$folder" 2>/dev/null || true' EXIT
if ! unshare --user --map-root-user --mount true 2>/dev/null; then
  echo "no small disk: user and mount namespaces are not allowed here"
  exit 77
fi
unshare --user --map-root-user --mount --propagation private \
  bash -c 'mount -t tmpfs -o size=8m,nr_inodes=256 tessary-small "$0" && TESSARY_SMALL_DISK="$0" exec "$@"' \
  "$folder" "$@"
