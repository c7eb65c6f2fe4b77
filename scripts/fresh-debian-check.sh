#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Tries the README's two commands the way a newcomer meets them: on a minimal
# Debian 12 system (debootstrap --variant=minbase bookworm, plus git), as root
# (or, with --sudo, as an ordinary user who may use sudo), each command alone
# on its own fresh copy of that system, in a chroot. The run
# command gets an X server of its own (Xvfb on this machine, its socket bound
# into the chroot); once the program shows its first page, a screenshot is
# taken and the program is stopped. Says what passed; exits non-zero if
# anything failed. Not part of the tests: it needs root, a network and a while.
#
#   scripts/fresh-debian-check.sh [--new-base] [--sudo] [test] [run]
#
# The committed HEAD of this repository is what gets cloned; uncommitted
# changes are not part of the check. Everything lives under $WORK
# (default /var/tmp/corvessa-fresh): the pristine tree in base/ (made once and
# reused; --new-base makes it again), one copy per command in root-test/ and
# root-run/ (root-test-sudo/, root-run-sudo/ with --sudo; kept for a look
# afterwards, replaced by the next check), the logs, and the screenshot. Downloaded packages are kept in apt-archives/ so the second
# command and later checks need not fetch them again.
set -euo pipefail

# Read whole before it runs: a check takes minutes, and bash would otherwise
# pick up an edit of this file in the middle of one.
{

WORK="${WORK:-/var/tmp/corvessa-fresh}"
SUITE=bookworm
# How long the run command may take to install, build and show its page.
RUN_TIMEOUT="${RUN_TIMEOUT:-3600}"

repo="$(cd "$(dirname "$0")/.." && pwd)"
new_base=0
as_user=0
commands=()
for arg in "$@"; do
    case "$arg" in
    --new-base) new_base=1 ;;
    --sudo) as_user=1 ;;
    test | run) commands+=("$arg") ;;
    *)
        echo "Usage: scripts/fresh-debian-check.sh [--new-base] [--sudo] [test] [run]" >&2
        exit 2
        ;;
    esac
done
[ ${#commands[@]} -gt 0 ] || commands=(test run)

say() { echo "fresh-debian-check: $*"; }
die() {
    say "$*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || die "needs root (debootstrap, chroot, mount)"
need=()
for tool in debootstrap chroot git mount findmnt; do
    command -v "$tool" >/dev/null || need+=("$tool")
done
if [[ " ${commands[*]} " == *" run "* ]]; then
    for tool in Xvfb xauth mcookie xdotool import; do
        command -v "$tool" >/dev/null || need+=("$tool")
    done
fi
[ ${#need[@]} -eq 0 ] ||
    die "missing on this machine: ${need[*]} (apt-get install debootstrap git xvfb xauth xdotool imagemagick)"

# The Debian mirror this machine's apt uses, so the check fetches from where
# everything else here does.
find_mirror() {
    local file uri=""
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        case "$file" in
        *.sources)
            # deb822: one stanza per blank-line-separated block.
            uri="$(awk -v suite="$SUITE" '
                BEGIN { RS = ""; FS = "\n" }
                {
                    u = ""; s = ""; t = ""; enabled = 1
                    for (i = 1; i <= NF; i++) {
                        if ($i ~ /^URIs:/) u = $i
                        else if ($i ~ /^Suites:/) s = $i
                        else if ($i ~ /^Types:/) t = $i
                        else if ($i ~ /^Enabled:[ \t]*no/) enabled = 0
                    }
                    sub(/^URIs:[ \t]*/, "", u); split(u, us, /[ \t]+/)
                    if (enabled && t ~ /(^|[ \t])deb([ \t]|$)/ && (" " s " ") ~ ("[ \t]" suite "[ \t]")) { print us[1]; exit }
                }' "$file")"
            ;;
        *)
            uri="$(awk -v suite="$SUITE" '
                $1 == "deb" {
                    i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                    if ($(i + 1) == suite) { print $i; exit }
                }' "$file")"
            ;;
        esac
        [ -n "$uri" ] && break
    done
    echo "${uri:-http://deb.debian.org/debian}"
}

# Nothing under a tree may still be mounted when it is removed: a bound /dev
# would go with it.
unmount_tree() {
    local root="$1" point
    [ -d "$root" ] || return 0
    findmnt -rn -o TARGET | awk -v r="$root" 'index($0, r "/") == 1' | sort -r |
        while read -r point; do umount -l "$point" 2>/dev/null || true; done
    if findmnt -rn -o TARGET | awk -v r="$root" 'index($0, r "/") == 1' | grep -q .; then
        die "could not unmount everything under $root"
    fi
}

mount_tree() {
    local root="$1"
    mount -t proc proc "$root/proc"
    mount -t sysfs sys "$root/sys"
    mount --rbind /dev "$root/dev"
    mount --make-rslave "$root/dev"
    mkdir -p "$WORK/apt-archives/partial" "$root/var/cache/apt/archives"
    mount --bind "$WORK/apt-archives" "$root/var/cache/apt/archives"
}

xvfb_pid=""
run_pid=""
roots=()
cleanup() {
    if [ -n "$run_pid" ] && kill -0 "$run_pid" 2>/dev/null; then
        kill -TERM -- "-$run_pid" 2>/dev/null || true
        sleep 1
        kill -KILL -- "-$run_pid" 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    local root
    for root in "${roots[@]}"; do unmount_tree "$root"; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$WORK"
mirror="$(find_mirror)"
base="$WORK/base"
if [ "$new_base" -eq 1 ] || [ ! -x "$base/bin/bash" ]; then
    say "making the minimal Debian 12 tree $base from $mirror"
    unmount_tree "$base.tmp"
    rm -rf "$base.tmp"
    debootstrap --variant=minbase "$SUITE" "$base.tmp" "$mirror" >"$WORK/debootstrap.log" 2>&1 ||
        die "debootstrap failed; see $WORK/debootstrap.log"
    unmount_tree "$base"
    rm -rf "$base"
    mv "$base.tmp" "$base"
    base_note="made now"
else
    base_note="reused; --new-base makes it again"
fi

# The project as committed, carried into each tree as a bundle and cloned there.
commit="$(git -C "$repo" rev-parse --short HEAD)"
branch="$(git -C "$repo" symbolic-ref --quiet --short HEAD || true)"
bundle="$WORK/corvessa.bundle"
if [ -n "$branch" ]; then
    git -C "$repo" bundle create "$bundle" "$branch" >/dev/null 2>&1
else
    git -C "$repo" bundle create "$bundle" HEAD >/dev/null 2>&1
fi
git -C "$repo" diff --quiet HEAD 2>/dev/null ||
    say "note: $repo has uncommitted changes; only commit $commit is checked"

# Who runs the commands: root, or (--sudo) a user of the tree's own with
# sudo rights and no password to type.
if [ "$as_user" -eq 1 ]; then
    uid=1500 user=newcomer home=/home/newcomer suffix=-sudo who="as $user through sudo"
else
    uid=0 user=root home=/root suffix="" who="as root"
fi

# The command line that runs $CHROOT_COMMAND in a tree, as root or as the
# user the commands run as, with the environment a login on that machine has,
# no more; extra VAR=value words go into it.
chroot_argv() {
    local root="$1" as="$2" h=/root u=root
    shift 2
    [ "$as" = user ] && h="$home" u="$user"
    argv=(env -i HOME="$h" USER="$u" LOGNAME="$u" TERM="${TERM:-dumb}"
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
        "$@" chroot)
    [ "$as" = user ] && argv+=(--userspec="$uid:$uid")
    argv+=("$root" /bin/bash -c "$CHROOT_COMMAND")
}
as_root() {
    local root="$1" argv
    shift
    chroot_argv "$root" root "$@"
    "${argv[@]}"
}
as_newcomer() {
    local root="$1" argv
    shift
    chroot_argv "$root" user "$@"
    "${argv[@]}"
}

# A fresh copy of the base tree with git installed and the project cloned
# into $home/corvessa: what the README takes as its start.
prepare_root() {
    local name="$1" root="$WORK/root-$1"
    unmount_tree "$root"
    rm -rf "$root"
    cp -a "$base" "$root"
    roots+=("$root")
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    # The chroot shares this machine's host name; an installed system knows
    # its own (sudo asks).
    hostname >"$root/etc/hostname"
    printf '127.0.1.1\t%s\n' "$(hostname)" >>"$root/etc/hosts"
    # No services start inside a chroot.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod +x "$root/usr/sbin/policy-rc.d"
    mount_tree "$root"
    cp "$bundle" "$root/tmp/corvessa.bundle"
    local clone="git clone -q -c advice.detachedHead=false"
    [ -n "$branch" ] && clone+=" --branch $branch"
    local extra="" account=""
    if [ "$as_user" -eq 1 ]; then
        extra=sudo
        account="useradd -m -u $uid -U -s /bin/bash $user &&
            echo '$user ALL=(ALL:ALL) NOPASSWD: ALL' >/etc/sudoers.d/$user && chmod 440 /etc/sudoers.d/$user &&"
    fi
    CHROOT_COMMAND="export DEBIAN_FRONTEND=noninteractive
        apt-get update -q && apt-get install -y -q --no-install-recommends git $extra && $account
        $clone /tmp/corvessa.bundle $home/corvessa && chown -R $uid:$uid $home/corvessa" \
        as_root "$root" >"$WORK/$name-setup.log" 2>&1 ||
        die "could not install git and clone into $root; see $WORK/$name-setup.log"
}

elapsed() {
    local s=$(($(date +%s) - $1))
    printf '%dm%02ds' $((s / 60)) $((s % 60))
}

results=()
failed=0

check_test() {
    local name="test$suffix" start
    local root="$WORK/root-$name" log="$WORK/$name.log"
    say "test: fresh tree, then ./corvessa.sh test $who (log $log)"
    prepare_root "$name"
    start=$(date +%s)
    if CHROOT_COMMAND="cd ~/corvessa && ./corvessa.sh test" as_newcomer "$root" >"$log" 2>&1; then
        results+=("PASS  ./corvessa.sh test $who  ($(elapsed "$start"))  $(grep -E 'tests passed' "$log" | tail -1)")
    else
        failed=1
        results+=("FAIL  ./corvessa.sh test $who  ($(elapsed "$start"))  $(grep -E 'tests passed|tests failed' "$log" | tail -1)")
        say "test failed; the end of its log:"
        tail -40 "$log" | sed 's/^/    /'
    fi
    local family
    for family in "Times New Roman" "Arial"; do
        results+=("      fc-match \"$family\" in that tree: $(CHROOT_COMMAND="fc-match '$family'" as_newcomer "$root" 2>&1 || true)")
    done
    unmount_tree "$root"
}

free_display() {
    local n
    for n in $(seq 90 99); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || {
            echo "$n"
            return
        }
    done
    die "no free X display between :90 and :99"
}

check_run() {
    local name="run$suffix" start n auth
    local root="$WORK/root-$name" log="$WORK/$name.log" shot="$WORK/$name.png"
    say "run: fresh tree, then ./corvessa.sh run $who (log $log)"
    prepare_root "$name"
    n="$(free_display)"
    auth="$WORK/xauthority"
    rm -f "$auth"
    (umask 077 && : >"$auth")
    xauth -q -f "$auth" add ":$n" . "$(mcookie)"
    Xvfb ":$n" -auth "$auth" -nolisten tcp -screen 0 1280x1024x24 >"$WORK/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.2
    done
    [ -e "/tmp/.X11-unix/X$n" ] || die "Xvfb :$n did not start; see $WORK/xvfb.log"
    mkdir -p "$root/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    cp "$auth" "$root$home/.Xauthority"
    chown "$uid:$uid" "$root$home/.Xauthority"

    start=$(date +%s)
    # Its own process group, so that stopping it stops make and the program.
    local argv
    CHROOT_COMMAND="cd ~/corvessa && ./corvessa.sh run" \
        chroot_argv "$root" user DISPLAY=":$n" XAUTHORITY="$home/.Xauthority"
    setsid "${argv[@]}" >"$log" 2>&1 &
    run_pid=$!

    # The main window's caption names the page: "Corvessa - Section: 1  p.1".
    local title="" window=""
    while kill -0 "$run_pid" 2>/dev/null && [ $(($(date +%s) - start)) -lt "$RUN_TIMEOUT" ]; do
        window="$(DISPLAY=":$n" XAUTHORITY="$auth" xdotool search --onlyvisible --name '^Corvessa.* p\.1$' 2>/dev/null | head -1 || true)"
        [ -n "$window" ] && break
        sleep 2
    done
    if [ -n "$window" ]; then
        # Let it paint, and see that it stays up.
        sleep 3
        title="$(DISPLAY=":$n" XAUTHORITY="$auth" xdotool getwindowname "$window" 2>/dev/null || true)"
        DISPLAY=":$n" XAUTHORITY="$auth" import -window root "$shot"
    fi
    if [ -n "$window" ] && kill -0 "$run_pid" 2>/dev/null; then
        local colours
        colours="$(identify -format '%k' "$shot" 2>/dev/null || echo 0)"
        results+=("PASS  ./corvessa.sh run $who  ($(elapsed "$start") to the first page)  window \"$title\", screenshot $shot ($colours colours); stopped")
    else
        failed=1
        if [ -z "$window" ]; then
            results+=("FAIL  ./corvessa.sh run $who  ($(elapsed "$start"))  no window showing page 1")
        else
            results+=("FAIL  ./corvessa.sh run $who  ($(elapsed "$start"))  window \"$title\" shown, but the program ended")
        fi
        say "run failed; the end of its log:"
        tail -40 "$log" | sed 's/^/    /'
    fi
    if kill -0 "$run_pid" 2>/dev/null; then
        kill -TERM -- "-$run_pid" 2>/dev/null || true
        for _ in $(seq 20); do
            kill -0 "$run_pid" 2>/dev/null || break
            sleep 0.5
        done
        kill -KILL -- "-$run_pid" 2>/dev/null || true
    fi
    wait "$run_pid" 2>/dev/null || true
    run_pid=""
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    unmount_tree "$root"
}

for c in "${commands[@]}"; do "check_$c"; done

echo
say "Debian 12 minbase tree $base ($base_note), mirror $mirror"
say "project $repo at ${branch:+$branch }$commit, cloned into each tree as $home/corvessa"
for r in "${results[@]}"; do echo "  $r"; done
exit "$failed"
}
