#!/usr/bin/env bash
# Checks that the programs install like a Linux program:
#   scripts/package-check.sh [BUILD_DIR]     (default: build)
# 1. `cmake --install` into a throwaway root lays out exactly the expected
#    files, every icon at the size its folder names, and the desktop entry
#    and AppStream data pass their validators;
# 2. the .deb that CPack makes has no lintian errors (warnings are listed);
# 3. `apt install` of the .deb works, the installed programs run from
#    /usr/bin and the manual pages show; the service's systemd unit passes
#    `systemd-analyze verify` and is left disabled; `apt remove` then leaves
#    none of its files behind, and a purge leaves dpkg knowing nothing of it.
# Step 3 changes the system, so it needs root or sudo, and it refuses to run
# where the package is installed already. Needs the packages of scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${1:-build}"
package=tessivane-remote
app_id=example.brindlewick.TessivaneRemote
programs=(tessivane-remote tessivane-cli tessivane-served tessivane-unit-sim)
# The web remote's service: installed, never enabled by the package.
service=tessivane-served.service
# The window program loads these when MIDI or audio is first used.
modules=(tessivane-midi.so tessivane-audio.so)
icon_sizes=(16 22 24 32 48 64 128 256)
started=$SECONDS

fail() {
    echo "package-check: $*" >&2
    exit 1
}
step() {
    echo "=== package-check: $*"
}

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    fail "need root or sudo to install the package"
fi
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
    fail "$package is installed on this system already; remove it first"
fi

work=$(mktemp -d)
chmod 755 "$work"  # apt reads the .deb as its own unprivileged user
installed=no
cleanup() {
    if [ "$installed" = yes ]; then
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$package" >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

step "building the programs in $build_dir"
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" >/dev/null
fi
cmake --build "$build_dir" -j"$(nproc)" --target "${programs[@]}" \
    tessivane_midi_module tessivane_audio_module packaging_files >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build_dir/CMakeCache.txt"

step "cmake --install into a throwaway root"
root="$work/root"
DESTDIR="$root" cmake --install "$build_dir" --prefix /usr >/dev/null
expected=(
    "${programs[@]/#/usr/bin/}"
    "${modules[@]/#/usr/lib/$package/}"
    "usr/share/applications/$app_id.desktop"
    "usr/share/metainfo/$app_id.metainfo.xml"
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    "usr/share/doc/$package/copyright"
    "usr/share/doc/$package/changelog.gz"
    "usr/lib/systemd/system/$service"
    "usr/lib/sysusers.d/tessivane-served.conf"
)
for size in "${icon_sizes[@]}"; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for program in "${programs[@]}"; do
    expected+=("usr/share/man/man1/$program.1.gz")
done
diff -u <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . ! -type d | sed 's|^\./||' | sort) ||
    fail "the installed files differ from the expected ones (- expected, + installed)"
for program in "${programs[@]}"; do
    [ -x "$root/usr/bin/$program" ] || fail "usr/bin/$program is not executable"
done
for size in "${icon_sizes[@]}"; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    file -b "$icon" | grep -q "^PNG image data, $size x $size," ||
        fail "the ${size}x${size} icon is $(file -b "$icon")"
done
file -b "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" | grep -q "SVG" ||
    fail "the scalable icon is not SVG"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"
# Its hints count too: one says the entry has no main category of the menus.
desktop_report=$(desktop-file-validate "$root/usr/share/applications/$app_id.desktop" 2>&1) ||
    fail "desktop-file-validate: $desktop_report"
[ -z "$desktop_report" ] || fail "desktop-file-validate: $desktop_report"

step "cpack -G DEB"
(cd "$build_dir" && cpack -G DEB -B "$work/deb" >/dev/null)
deb=$(find "$work/deb" -maxdepth 1 -name "${package}_${version}_*.deb")
[ -n "$deb" ] || fail "cpack made no ${package}_${version}_*.deb"
[ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || fail "the package is not named $package"
# The program itself links neither library: the dependencies come from the modules.
depends=$(dpkg-deb -f "$deb" Depends)
for library in librtmidi librtaudio libjack; do
    grep -q "$library" <<<"$depends" || fail "Depends names no $library: $depends"
done

# CPack writes no systemd maintainer scripts, and none of ours may enable
# the service: only the admin does, once settings.ini names the unit.
mkdir "$work/control"
dpkg-deb -e "$deb" "$work/control"
for script in preinst postinst prerm postrm; do
    if [ -f "$work/control/$script" ] &&
        grep -qE 'systemctl|deb-systemd-helper|/etc/systemd' "$work/control/$script"; then
        fail "the package's $script touches systemd: $(grep -E 'systemctl|deb-systemd|/etc/systemd' "$work/control/$script")"
    fi
done
contents=$(dpkg-deb -c "$deb")
grep -q "/lib/systemd/system/$service\$" <<<"$contents" || fail "the package holds no $service"

step "lintian"
lintian_out="$work/lintian.txt"
lintian_status=0
lintian --fail-on error "$deb" >"$lintian_out" 2>&1 || lintian_status=$?
sed 's/^/    /' "$lintian_out"
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors"

step "apt install ./$(basename "$deb")"
cp "$deb" "$work/"
deb="$work/$(basename "$deb")"
installed=yes
# Its dependencies come along; its recommendations (xdg-utils and what that
# recommends) would stay on the system after the check, so they do not.
(cd "$work" && "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "./$(basename "$deb")" >/dev/null)
dpkg-query -W -f='${Status}' "$package" | grep -q "install ok installed" || fail "$package is not installed"

shown=$(QT_QPA_PLATFORM=offscreen /usr/bin/tessivane-remote --version)
[ "$shown" = "$version" ] || fail "/usr/bin/tessivane-remote --version shows '$shown', not $version"
/usr/bin/tessivane-cli --help | grep -q "usage: tessivane-cli" || fail "/usr/bin/tessivane-cli --help"
/usr/bin/tessivane-unit-sim --help | grep -q "usage: tessivane-unit-sim" ||
    fail "/usr/bin/tessivane-unit-sim --help"
/usr/bin/tessivane-served --help | grep -q "usage: tessivane-served" || fail "/usr/bin/tessivane-served --help"
for program in "${programs[@]}"; do
    man -P cat "$program" 2>/dev/null | grep -q "^NAME" || fail "man $program shows no page"
done
man -P cat tessivane-cli 2>/dev/null | grep -q "SERIAL OPTIONS" || fail "man tessivane-cli is not its page"
man -P cat tessivane-served 2>/dev/null | grep -q "THE SERVICE" || fail "man tessivane-served is not its page"

step "the service, installed and disabled"
# The installed unit, with its program and its manual page in place. verify
# needs no running systemd (a container has none), and says what it does
# not like on stderr, often with status 0: any line counts.
unit_path=$(dpkg -L "$package" | grep "/systemd/system/$service\$")
verify_out=$(SYSTEMD_LOG_COLOR=0 systemd-analyze verify "$unit_path" 2>&1) ||
    fail "systemd-analyze verify $unit_path: $verify_out"
[ -z "$verify_out" ] || fail "systemd-analyze verify $unit_path: $verify_out"
# Enabling makes a link under /etc/systemd/system (systemctl is-enabled needs
# a running systemd in some containers; the links are what it would read).
enabled=$(find /etc/systemd/system -name "$service" 2>/dev/null || true)
[ -z "$enabled" ] || fail "$service is enabled after the install: $enabled"
state=$(systemctl --root=/ is-enabled "$service" 2>/dev/null || true)
[ "$state" = disabled ] || fail "systemctl is-enabled $service says '$state', not disabled"
for module in "${modules[@]}"; do
    missing=$(ldd "/usr/lib/$package/$module" | grep "not found" || true)
    [ -z "$missing" ] || fail "/usr/lib/$package/$module lacks: $missing"
done

step "apt remove $package"
mapfile -t files < <(dpkg -L "$package" | while read -r path; do [ -d "$path" ] || echo "$path"; done)
[ "${#files[@]}" -ge "${#expected[@]}" ] || fail "dpkg lists ${#files[@]} files of $package"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q "$package" >/dev/null
installed=no
for path in "${files[@]}"; do
    [ ! -e "$path" ] || fail "$path is left after apt remove"
done
# The modules in /usr/lib/<package>/ give the package CPack's ldconfig
# maintainer scripts, so dpkg keeps it as "config-files" after a remove (with
# no file left, as checked above) until it is purged.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$package" >/dev/null
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -qv "not-installed"; then
    fail "$package is still known to dpkg after a purge: $(dpkg-query -W -f='${Status}' "$package")"
fi

step "passed in $((SECONDS - started)) s"
