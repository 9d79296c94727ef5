#!/usr/bin/env bash
# The service's systemd unit passes `systemd-analyze verify` as it would be
# installed, and its user's sysusers.d entry makes the user the unit names,
# with the home where the unit keeps its state. Both run against a throwaway
# root, so no systemd needs to be running (a container has none) and nothing
# of this system is touched.
# usage: served_systemd_unit.sh SERVED_BINARY UNIT_FILE SYSUSERS_FILE MAN_PAGE
set -euo pipefail
served="$1"
unit="$2"
sysusers="$3"
man_page="$4"

for tool in systemd-analyze systemd-sysusers; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: no $tool (scripts/setup.sh installs systemd)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/e2e/checks.sh
. "$(dirname "$0")/checks.sh"

# The root holds what verify looks at: the program at its ExecStart path,
# the targets the unit is ordered against (found through the root, so copies
# and not links), and the manual page its Documentation= names.
root="$work/root"
units="$root/usr/lib/systemd/system"
mkdir -p "$root/usr/bin" "$units" "$work/man/man1"
cp "$served" "$root/usr/bin/tessivane-served"
cp /lib/systemd/system/*.target /lib/systemd/system/*.slice "$units/"
cp "$man_page" "$work/man/man1/tessivane-served.1"
# verify reports a unit it does not like on stderr, often with status 0
# (an unknown key is "ignored"): any line counts as a failure.
verified() {  # verified UNIT_PATH: silent and status 0
    MANPATH="$work/man" SYSTEMD_LOG_COLOR=0 \
        systemd-analyze verify --root="$root" "$1" >"$work/verify.out" 2>&1 &&
        [ ! -s "$work/verify.out" ]
}
cp "$unit" "$units/tessivane-served.service"
check "systemd-analyze verify passes the unit" verified "$units/tessivane-served.service" ||
    sed 's/^/  | /' "$work/verify.out"
# The same check on a unit with one key misspelt, so that a verify that
# looked at nothing could not pass the unit above.
catches_a_misspelt_key() {
    local misspelt="$units/tessivane-served-misspelt.service"
    sed 's/^ProtectSystem=/ProtectSytem=/' "$unit" >"$misspelt"
    ! verified "$misspelt" && grep -q "Unknown key 'ProtectSytem'" "$work/verify.out"
    local caught=$?
    rm "$misspelt"
    return "$caught"
}
check "and would catch a misspelt key" catches_a_misspelt_key

key() {  # key NAME: the unit's value of NAME
    sed -n "s/^$1=//p" "$unit"
}
check "it runs the installed program" test "$(key ExecStart)" = /usr/bin/tessivane-served
check "as a user of its own, with the serial devices' group" \
    test "$(key User)" = tessivane -a "$(key SupplementaryGroups)" = dialout
check "and is installed for multi-user.target" test "$(key WantedBy)" = multi-user.target

# systemd-sysusers on a root that has only root and the dialout group, with
# the entry where the package puts it.
mkdir -p "$work/users/etc" "$work/users/usr/lib/sysusers.d"
printf 'root:x:0:0:root:/root:/bin/bash\n' >"$work/users/etc/passwd"
printf 'root:x:0:\ndialout:x:20:\n' >"$work/users/etc/group"
cp "$sysusers" "$work/users/usr/lib/sysusers.d/tessivane-served.conf"
made_users() { systemd-sysusers --root="$work/users" >"$work/sysusers.out" 2>&1; }
check "systemd-sysusers takes the user's entry" made_users || sed 's/^/  | /' "$work/sysusers.out"
user_line=$(grep '^tessivane:' "$work/users/etc/passwd" || true)
check "it makes the user the unit names" test -n "$user_line"
check "with no login shell" test "$(cut -d: -f7 <<<"$user_line")" = /usr/sbin/nologin
# The home is where settings.ini is looked for; the unit must keep it writable.
check "whose home is the unit's state folder" \
    test "$(cut -d: -f6 <<<"$user_line")" = "/var/lib/$(key StateDirectory)"
check "and puts it in the dialout group" grep -qx 'dialout:x:20:tessivane' "$work/users/etc/group"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
