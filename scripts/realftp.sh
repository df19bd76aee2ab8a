#!/usr/bin/env bash
# Readies the real FTP servers the exchange's server table (test_realftp)
# runs against: Debian's ProFTPD, Pure-FTPd, inetutils ftpd and netkit ftpd
# are fetched with apt-get download into DIR (the build folder's realftp/)
# and unpacked there with dpkg-deb -x, never installed, so that the machine
# keeps no FTP service of theirs; a package already unpacked is not fetched
# again. vsftpd and Twisted are installed by scripts/deps.sh.
#
# The servers log in a real, unprivileged account (written files are its
# own, so that a folder of another account can be refused): it is created
# when missing. netkit and inetutils ftpd ask PAM's "ftp" service; where the
# machine has none, the netkit package's own file is put in place, as
# installing the package would.
set -euo pipefail
DIR=${1:?usage: realftp.sh DIR}
ACCOUNT=dishora-ftp
# A new password each run, known only to the tests (through DIR/account):
# the account can log in wherever the machine lets a password in.
PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
mkdir -p "$DIR/debs"
DIR=$(cd "$DIR" && pwd)

# Each tree and the packages unpacked into it. proftpd-core lacks libraries
# a machine without ProFTPD has not got.
declare -A TREES=(
  [proftpd]="proftpd-core libmemcached11 libmemcachedutil2 libhashkit2 libpcre2-posix3"
  [pure-ftpd]="pure-ftpd"
  [inetutils]="inetutils-ftpd"
  [netkit]="ftpd-ssl"
)
updated=0
for tree in "${!TREES[@]}"; do
  [ -f "$DIR/$tree/.done" ] && continue
  for pkg in ${TREES[$tree]}; do
    if ! ls "$DIR/debs/${pkg}_"*.deb >/dev/null 2>&1; then
      # apt-get download writes into the current folder.
      if ! (cd "$DIR/debs" && apt-get download "$pkg"); then
        if ((!updated)); then
          apt-get update && updated=1
          (cd "$DIR/debs" && apt-get download "$pkg") || echo "realftp: could not fetch $pkg" >&2
        else
          echo "realftp: could not fetch $pkg" >&2
        fi
      fi
    fi
  done
  rm -rf "${DIR:?}/$tree"
  mkdir -p "$DIR/$tree"
  ok=1
  for pkg in ${TREES[$tree]}; do
    deb=$(ls "$DIR/debs/${pkg}_"*.deb 2>/dev/null | head -n1 || true)
    if [ -n "$deb" ]; then dpkg-deb -x "$deb" "$DIR/$tree"; else ok=0; fi
  done
  ((ok)) && touch "$DIR/$tree/.done"
  echo "realftp: unpacked ${TREES[$tree]} into $DIR/$tree"
done

if ! id "$ACCOUNT" >/dev/null 2>&1; then
  # A login shell: the servers' PAM services ask for one (pam_shells).
  useradd --no-create-home --home-dir "/home/$ACCOUNT" --shell /bin/sh "$ACCOUNT"
  echo "realftp: created the unprivileged account $ACCOUNT for the FTP servers' logins"
fi
echo "$ACCOUNT:$PASSWORD" | chpasswd
# The login folder the account's entry names; each netkit or inetutils
# server binds its own folder over it in a private mount namespace.
mkdir -p "/home/$ACCOUNT"

if [ ! -e /etc/pam.d/ftp ] && [ -f "$DIR/netkit/etc/pam.d/ftp" ]; then
  cp "$DIR/netkit/etc/pam.d/ftp" /etc/pam.d/ftp
  echo "realftp: put netkit ftpd's PAM service file in place as /etc/pam.d/ftp"
fi
(umask 077 && printf '%s\n%s\n' "$ACCOUNT" "$PASSWORD" >"$DIR/account")
chmod 600 "$DIR/account"
