#!/usr/bin/env bash
# Readies the real FTP servers the exchange's server table (test_realftp)
# runs against: Debian's ProFTPD, Pure-FTPd, inetutils ftpd and netkit ftpd
# are fetched with apt-get download into DIR (the build folder's realftp/)
# and unpacked there with dpkg-deb -x, never installed, so that the machine
# keeps no FTP service of theirs. With each server come the packages it
# depends on that this machine has not installed (scripts/debneeds.py reads
# them from the package's own dependencies); a package already fetched is
# not fetched again. Each server program is then checked for libraries the
# machine and its tree lack, and the script fails naming them.
# vsftpd and Twisted are installed by scripts/deps.sh.
#
# The servers log in a real, unprivileged account (written files are its
# own, so that a folder of another account can be refused): it is created
# when missing. netkit and inetutils ftpd ask PAM's "ftp" service; where the
# machine has none, the netkit package's own file is put in place, as
# installing the package would.
set -euo pipefail
DIR=${1:?usage: realftp.sh DIR}
HERE=$(cd "$(dirname "$0")" && pwd)
ACCOUNT=dishora-ftp
# The account's password, kept for as long as the account exists, so that
# every build folder on the machine logs in with it (root's only).
STATE=/var/lib/$ACCOUNT
mkdir -p "$DIR/debs"
DIR=$(cd "$DIR" && pwd)
ARCH=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)

# Each tree, its package, and the programs the tests start from it.
declare -A ROOT=([proftpd]=proftpd-core [pure-ftpd]=pure-ftpd [inetutils]=inetutils-ftpd [netkit]=ftpd-ssl)
declare -A PROGRAMS=(
  [proftpd]="usr/sbin/proftpd"
  [pure-ftpd]="usr/sbin/pure-ftpd usr/bin/pure-pw"
  [inetutils]="usr/sbin/ftpd"
  [netkit]="usr/sbin/in.ftpd"
)

updated=0
fetched() { ls "$DIR/debs/${1}_"*.deb >/dev/null 2>&1; }
fetch() { # fetch PACKAGE...: those not fetched yet, into DIR/debs, in one call
  local want=() p
  for p in "$@"; do fetched "$p" || want+=("$p"); done
  ((${#want[@]})) || return 0
  # apt-get download writes into the current folder; where the package
  # lists are older than the archive, they are brought up to date once.
  (cd "$DIR/debs" && apt-get download "${want[@]}") ||
    { ((!updated)) && apt-get update && updated=1 && (cd "$DIR/debs" && apt-get download "${want[@]}"); } ||
    echo "realftp: could not fetch ${want[*]}" >&2
}
libpath() { # the tree's library folders
  local t=$DIR/$1 out="" d
  for d in "$t/usr/lib/$ARCH" "$t/lib/$ARCH" "$t/usr/lib" "$t/lib"; do
    [ -d "$d" ] && out+="${out:+:}$d"
  done
  echo "$out"
}
missing_libs() { # the libraries a program of the tree cannot find
  LD_LIBRARY_PATH=$(libpath "$1") ldd "$2" 2>&1 | awk '/not found/ {print $1}' | sort -u | tr '\n' ' '
}
check() { # check TREE: every program there, every library found
  local tree=$1 prog bad="" m
  for prog in ${PROGRAMS[$tree]}; do
    if [ ! -x "$DIR/$tree/$prog" ]; then
      bad+="$prog is missing; "
      continue
    fi
    m=$(missing_libs "$tree" "$DIR/$tree/$prog")
    [ -n "$m" ] && bad+="$prog lacks ${m% }; "
  done
  echo "${bad%; }"
}

failed=()
# A tree unpacked before is kept while its programs still find what they
# need (the machine may have lost a library since).
redo=()
for tree in "${!ROOT[@]}"; do
  if [ ! -f "$DIR/$tree/.done" ] || [ -n "$(check "$tree")" ]; then redo+=("$tree"); fi
done
declare -A NEEDS=()
if ((${#redo[@]})); then
  roots=()
  for tree in "${redo[@]}"; do roots+=("${ROOT[$tree]}"); done
  # Without package lists (a machine whose lists were cleared) apt knows
  # no package: they are fetched once.
  needs=$(/usr/bin/python3 "$HERE/debneeds.py" "${roots[@]}") ||
    { apt-get update && updated=1 && needs=$(/usr/bin/python3 "$HERE/debneeds.py" "${roots[@]}"); } || needs=""
  while IFS= read -r line; do
    [ -n "$line" ] && NEEDS[${line%%:*}]=${line#*: }
  done <<<"$needs"
fi
for tree in "${redo[@]}"; do
  pkgs=${NEEDS[${ROOT[$tree]}]:-}
  if [ -z "$pkgs" ]; then
    failed+=("$tree: the dependencies of ${ROOT[$tree]} could not be read")
    continue
  fi
  # shellcheck disable=SC2086
  fetch $pkgs
  rm -rf "${DIR:?}/$tree"
  mkdir -p "$DIR/$tree"
  ok=1
  for pkg in $pkgs; do
    if fetched "$pkg"; then
      dpkg-deb -x "$(ls "$DIR/debs/${pkg}_"*.deb | head -n1)" "$DIR/$tree"
    else
      ok=0
      failed+=("$tree: $pkg could not be fetched")
    fi
  done
  echo "realftp: unpacked $pkgs into $DIR/$tree"
  ((ok)) && touch "$DIR/$tree/.done"
done
for tree in "${!ROOT[@]}"; do
  bad=$(check "$tree")
  [ -n "$bad" ] && failed+=("$tree ($DIR/$tree): $bad")
done
# vsftpd is installed; it is checked the same way.
if [ -x /usr/sbin/vsftpd ]; then
  m=$(ldd /usr/sbin/vsftpd 2>&1 | awk '/not found/ {print $1}' | tr '\n' ' ')
  [ -n "$m" ] && failed+=("vsftpd: /usr/sbin/vsftpd lacks ${m% }")
else
  failed+=("vsftpd: /usr/sbin/vsftpd is missing (scripts/deps.sh installs it)")
fi

if ! id "$ACCOUNT" >/dev/null 2>&1; then
  # A login shell: the servers' PAM services ask for one (pam_shells).
  useradd --no-create-home --home-dir "/home/$ACCOUNT" --shell /bin/sh "$ACCOUNT"
  echo "realftp: created the unprivileged account $ACCOUNT for the FTP servers' logins"
  rm -f "$STATE/account"
fi
if [ ! -s "$STATE/account" ]; then
  # A new random password where none is kept: the account can log in
  # wherever the machine lets a password in.
  PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  echo "$ACCOUNT:$PASSWORD" | chpasswd
  (umask 077 && mkdir -p "$STATE" && printf '%s\n%s\n' "$ACCOUNT" "$PASSWORD" >"$STATE/account")
  echo "realftp: gave $ACCOUNT a new password, kept in $STATE/account"
fi
chmod 700 "$STATE"
chmod 600 "$STATE/account"
# The login folder the account's entry names; each netkit or inetutils
# server binds its own folder over it in a private mount namespace.
mkdir -p "/home/$ACCOUNT"

if [ ! -e /etc/pam.d/ftp ] && [ -f "$DIR/netkit/etc/pam.d/ftp" ]; then
  cp "$DIR/netkit/etc/pam.d/ftp" /etc/pam.d/ftp
  echo "realftp: put netkit ftpd's PAM service file in place as /etc/pam.d/ftp"
fi
(umask 077 && cp "$STATE/account" "$DIR/account")
chmod 600 "$DIR/account"

if ((${#failed[@]})); then
  printf 'realftp: %s\n' "${failed[@]}" >&2
  exit 1
fi
