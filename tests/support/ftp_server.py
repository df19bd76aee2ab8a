#!/usr/bin/python3
"""Small FTP server for the tests (Debian's python3-pyftpdlib).

Listens on 127.0.0.1 only, on the given port or a free one, and prints
"PORT <n>" on its first line once it accepts connections. It stops on
SIGTERM or when its standard input closes.

Options:
  --port N            port to listen on (0: a free one chosen by the system)
  --user N:P:DIR      an account with full rights on DIR (repeatable)
  --fail-delay S      seconds before a refused log-in is answered (0.1)
  --drop CMD:K[:S]    close the control connection on the first K commands
                      CMD (LIST, MLSD, RETR, STOR, PASS, ...) after the first
                      S of them (repeatable); "CMD NAME:K[:S]" counts only
                      the commands CMD on a path whose last element is NAME
  --throttle N        data connections limited to N bytes per second
  --forge NAME        an entry that does not exist, added to every listing;
                      "d:NAME" adds it as a folder (repeatable)
  --no-mlsd           the server offers neither MLSD nor MLST
  --numeric-owner     LIST shows owner and group as numbers (uid, gid), as
                      many Linux servers do
  --vanish CMD:S      the server process ends once 8 KiB of the data of the
                      (S+1)-th command CMD (RETR, STOR) have moved
  --no-rename-over    RNTO onto an existing file is refused (550)
  --lose-reply CMD:K[:S]  the first K commands CMD after the first S of them
                      are carried out, but the connection closes in place of
                      their reply
  --no-overwrite      STOR onto an existing file and RNTO onto one are refused
                      (550), as ProFTPD does with "AllowOverwrite off"
  --autorename        STOR onto an existing name stores the file as "name.1"
                      ("name.2", ...) and answers as if stored under the name,
                      as Pure-FTPd does with -r
  --no-delete         DELE is refused (550), as Pure-FTPd does with -K
  --refusal CODE      the reply code of the refusals above (550 by default;
                      450 as some servers answer)
  --no-size           the server has no SIZE command
  --no-stat           the server has no STAT command
  --cut-store S:N[:K] the (S+1)-th STOR and the K-1 after it (1 by default)
                      end after N bytes: the connection drops and the N bytes
                      stay under the file's name, the leftover of an upload
                      broken half way
  --cut-list NAME[:K] the first K listings (LIST, MLSD; 1 by default) that
                      show NAME end just before its line, closed cleanly
                      with 226 (repeatable)
  --cut-retr NAME:N[:K]  the first K RETRs of NAME (1 by default) send its
                      first N bytes only and end cleanly with 226 (repeatable)
  --stall CMD:K[:S]   the first K commands CMD after the first S of them are
                      neither carried out nor answered: the server hangs on
                      them while the connection stays open (repeatable)
  --busy-source       once an RNTO is refused, SIZE and STAT of its RNFR's
                      source answer "550 The process cannot access the file
                      because it is being used by another process.", as a
                      Windows server does while a scanner holds the file
  --short-store NAME:N[:K]  the first K STORs of NAME (1 by default) keep
                      only the first N bytes of the file and answer 226, as
                      a server does whose data connection broke
  --mlsd-no-size      MLSD lines give no "size" fact (it is optional)
  --cut-list-inside NAME[:K[:N]]  the first K listings (1 by default) that
                      show NAME end inside its line ("*": every listing,
                      inside its last line), the line's last N bytes left out
                      (half the line by default; 2: only its line end),
                      closed cleanly with 226 (repeatable)
  --stat-form FORM    how STAT of a file answers: "general" (the server's
                      general status, 211, whatever the path), "general-line"
                      (the same in one line, "211 ..."), "dash" ("213-"
                      before every line), "jdate" (the date in Japanese,
                      "12月 13 10:00"), "empty" (a missing file's status
                      without lines, as vsftpd answers)
  --in-use NAME       SIZE and STAT of NAME are refused (the --refusal code)
                      with "The process cannot access the file because it is
                      being used by another process." (repeatable)
  --delete-in-use NAME  DELE of NAME is refused the same way (repeatable)
  --refuse-folder NAME  LIST and MLSD of the folder NAME are refused (the
                      --refusal code) with "Permission denied." (repeatable)
  --no-rename         every RNTO is refused (the --refusal code)
  --list-eplf         LIST answers in the "Easily Parsed LIST Format"
                      ("+r,s280,\tname"), a form the client does not read
  --delete-words TEXT every DELE is refused (the --refusal code) with TEXT,
                      and nothing deleted
  --refuse-rename-from NAME  RNTO is refused ("Rename not permitted.")
                      when its RNFR named NAME (repeatable)
  --size-no-such-file SIZE of a missing file answers "550 No such file or
                      directory." (pyftpdlib's own words do not say so)
  --absent-code CODE  a missing file or folder is answered with CODE in
                      place of 550 ("450 No such file or directory.")
"""
import argparse
import io
import os
import re
import signal
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS, FilesystemError
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--user", action="append", default=[])
    ap.add_argument("--fail-delay", type=float, default=0.1)
    ap.add_argument("--drop", action="append", default=[])
    ap.add_argument("--throttle", type=int, default=0)
    ap.add_argument("--forge", action="append", default=[])
    ap.add_argument("--no-mlsd", action="store_true")
    ap.add_argument("--numeric-owner", action="store_true")
    ap.add_argument("--vanish", default="")
    ap.add_argument("--no-rename-over", action="store_true")
    ap.add_argument("--lose-reply", default="")
    ap.add_argument("--no-overwrite", action="store_true")
    ap.add_argument("--autorename", action="store_true")
    ap.add_argument("--no-delete", action="store_true")
    ap.add_argument("--cut-store", default="")
    ap.add_argument("--no-size", action="store_true")
    ap.add_argument("--no-stat", action="store_true")
    ap.add_argument("--refusal", type=int, default=550)
    ap.add_argument("--cut-list", action="append", default=[])
    ap.add_argument("--cut-retr", action="append", default=[])
    ap.add_argument("--stall", action="append", default=[])
    ap.add_argument("--busy-source", action="store_true")
    ap.add_argument("--short-store", action="append", default=[])
    ap.add_argument("--mlsd-no-size", action="store_true")
    ap.add_argument("--cut-list-inside", action="append", default=[])
    ap.add_argument("--stat-form", default="")
    ap.add_argument("--in-use", action="append", default=[])
    ap.add_argument("--delete-in-use", action="append", default=[])
    ap.add_argument("--refuse-folder", action="append", default=[])
    ap.add_argument("--no-rename", action="store_true")
    ap.add_argument("--list-eplf", action="store_true")
    ap.add_argument("--delete-words", default="")
    ap.add_argument("--refuse-rename-from", action="append", default=[])
    ap.add_argument("--size-no-such-file", action="store_true")
    ap.add_argument("--absent-code", type=int, default=550)
    a = ap.parse_args()

    auth = DummyAuthorizer()
    for u in a.user:
        name, password, home = u.split(":", 2)
        auth.add_user(name, password, home, perm="elradfmwMT")

    # Rules that pick commands by name, or by name and the last element of
    # their path ("SIZE R1.jpg"): (key, command, name or None, K, S).
    def rules(kind, specs):
        out = []
        for d in specs:
            parts = d.split(":")
            cmd, _, name = parts[0].partition(" ")
            out.append((kind + " " + d, cmd.upper(), name or None, int(parts[1]),
                        int(parts[2]) if len(parts) > 2 else 0))
        return out

    drops = rules("drop", a.drop)
    stalls = rules("stall", a.stall)
    forged = list(a.forge)
    # (name, K) and (name, N bytes, K)
    cut_lists = [(c.split(":")[0], int(c.split(":")[1]) if ":" in c else 1) for c in a.cut_list]
    in_use = "The process cannot access the file because it is being used by another process."
    cut_retrs = [(c.split(":")[0], int(c.split(":")[1]), int(c.split(":")[2]) if c.count(":") > 1 else 1)
                 for c in a.cut_retr]
    cut_insides = [(c.split(":")[0], int(c.split(":")[2]) if c.count(":") > 1 else 0,
                    int(c.split(":")[1]) if ":" in c else 1) for c in a.cut_list_inside]
    short_stores = [(c.split(":")[0], int(c.split(":")[1]), int(c.split(":")[2]) if c.count(":") > 1 else 1)
                    for c in a.short_store]

    owner_group = "1001     1001    " if a.numeric_owner else "owner    group   "

    class ForgingFS(AbstractedFS):
        if a.numeric_owner:
            def get_user_by_uid(self, uid):
                return uid

            def get_group_by_gid(self, gid):
                return gid

        # Lines are made while the data connection sends them; a cut counts
        # only the listings that show its line (every listing for "*").
        def _cut(self, lines):
            armed_cmd = getattr(self.cmd_channel, "listing", False)
            if not armed_cmd or (not cut_lists and not cut_insides):
                return lines
            enc = self.cmd_channel.unicode_errors

            def armed(key, k):
                n = Handler.seen.get(key, 0)
                if n >= k:
                    return False
                Handler.seen[key] = n + 1
                return True

            def inside(line, drop):
                return line[:len(line) - drop] if drop else line[:len(line) // 2]

            def until_cut():
                last = None
                for line in lines:
                    if last is not None:
                        yield last
                        last = None
                    for name, k in cut_lists:
                        if line.endswith((" " + name + "\r\n").encode("utf8", enc)) and armed("list " + name, k):
                            return
                    for name, drop, k in cut_insides:
                        if name != "*" and line.endswith((" " + name + "\r\n").encode("utf8", enc)) and \
                                armed("inside " + name, k):
                            yield inside(line, drop)
                            return
                    last = line
                if last is not None:
                    for name, drop, k in cut_insides:
                        if name == "*" and armed("inside " + name, k):
                            yield inside(last, drop)
                            return
                    yield last
            return until_cut()

        def _forged_list(self, basedir, listing, ignore_err):
            yield from super().format_list(basedir, listing, ignore_err)
            for f in forged:
                kind, name = ("d", f[2:]) if f.startswith("d:") else ("-", f)
                perm = "drwxr-xr-x" if kind == "d" else "-rw-r--r--"
                yield ("%s   1 %s       10 Jan 01 00:00 %s\r\n" % (perm, owner_group, name)).encode(
                    "utf8", self.cmd_channel.unicode_errors)

        def _forged_mlsx(self, basedir, listing, perms, facts, ignore_err):
            yield from super().format_mlsx(basedir, listing, perms, facts, ignore_err)
            for f in forged:
                kind, name = ("dir", f[2:]) if f.startswith("d:") else ("file", f)
                size = "" if a.mlsd_no_size else "size=10;"
                yield ("type=%s;%smodify=20200101000000; %s\r\n" % (kind, size, name)).encode(
                    "utf8", self.cmd_channel.unicode_errors)

        def _eplf(self, basedir, listing):
            for name in listing:
                st = os.stat(os.path.join(basedir, name))
                facts = "/" if os.path.isdir(os.path.join(basedir, name)) else "r,s%d" % st.st_size
                yield ("+%s,\t%s\r\n" % (facts, name)).encode("utf8", self.cmd_channel.unicode_errors)

        def format_list(self, basedir, listing, ignore_err=True):
            if a.list_eplf:
                return self._cut(self._eplf(basedir, listing))
            return self._cut(self._forged_list(basedir, listing, ignore_err))

        def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
            if a.mlsd_no_size:
                facts = [f for f in facts if f != "size"]
            return self._cut(self._forged_mlsx(basedir, listing, perms, facts, ignore_err))

        # An armed RETR reads only the file's first N bytes; the transfer
        # then ends as if complete.
        def open(self, filename, mode):
            f = super().open(filename, mode)
            n = getattr(self.cmd_channel, "cut_retr", None)
            if n is None or "r" not in mode:
                return f
            self.cmd_channel.cut_retr = None
            with f:
                head = io.BytesIO(f.read(n))
            head.name = filename
            return head

    lose_cmd, lose_k, lose_skip = "", 0, 0
    if a.lose_reply:
        parts = a.lose_reply.split(":")
        lose_cmd, lose_k = parts[0].upper(), int(parts[1])
        lose_skip = int(parts[2]) if len(parts) > 2 else 0
    vanish_cmd, vanish_at = "", -1
    if a.vanish:
        vanish_cmd, vanish_at = a.vanish.split(":")[0].upper(), int(a.vanish.split(":")[1])

    cut_at, cut_bytes, cut_count = -1, 0, 0
    if a.cut_store:
        parts = a.cut_store.split(":")
        cut_at, cut_bytes, cut_count = int(parts[0]), int(parts[1]), int(parts[2]) if len(parts) > 2 else 1

    base_dtp = ThrottledDTPHandler if a.throttle > 0 else FTPHandler.dtp_handler

    class Dtp(base_dtp):
        # Ends the whole server half way through the armed transfer.
        def _maybe_vanish(self):
            if getattr(self.cmd_channel, "vanish_armed", False) and \
                    self.tot_bytes_sent + self.tot_bytes_received >= 8192:
                os._exit(0)

        def send(self, data):
            r = super().send(data)
            self._maybe_vanish()
            return r

        # An armed short store keeps the first N bytes of what arrived; the
        # answer that follows is the usual 226.
        def close(self):
            n = getattr(self.cmd_channel, "short_store", None)
            if n is not None and self.receive and self.file_obj is not None and not self.file_obj.closed:
                self.cmd_channel.short_store = None
                self.file_obj.flush()
                os.truncate(self.file_obj.name, min(n, os.path.getsize(self.file_obj.name)))
            return super().close()

        def handle_read(self):
            super().handle_read()
            self._maybe_vanish()
            # Drops the line once the armed upload has its N bytes; the file
            # keeps exactly those.
            if getattr(self.cmd_channel, "cut_armed", False) and self.tot_bytes_received >= cut_bytes:
                self.cmd_channel.cut_armed = False
                name = self.file_obj.name
                self.cmd_channel.close()
                os.truncate(name, cut_bytes)

        # The base class binds its own reader to the event; this one must be.
        handle_read_event = handle_read

    if a.throttle > 0:
        Dtp.read_limit = a.throttle
        Dtp.write_limit = a.throttle

    class Handler(FTPHandler):
        authorizer = auth
        abstracted_fs = ForgingFS
        auth_failed_timeout = a.fail_delay
        permit_foreign_addresses = False
        passive_ports = None  # the system chooses
        seen = {}
        dtp_handler = Dtp
        use_sendfile = False

        busy = set()

        def ftp_RNTO(self, path):
            if self._rnfr and os.path.basename(self._rnfr) in a.refuse_rename_from:
                self._rnfr = None
                self.respond("%d Rename not permitted." % a.refusal)
                return
            if a.no_rename and self._rnfr:
                self._rnfr = None
                self.respond("%d Rename not permitted." % a.refusal)
                return
            refused = self._rnfr and os.path.exists(path) and (a.no_overwrite or a.no_rename_over)
            if refused and a.busy_source:
                Handler.busy.add(self._rnfr)
            if a.no_overwrite and self._rnfr and os.path.exists(path):
                self._rnfr = None
                self.respond("%d %s: Rename permission denied" % (a.refusal, self.fs.fs2ftp(path)))
                return
            if a.no_rename_over and self._rnfr and os.path.exists(path):
                self._rnfr = None
                self.respond("%d File exists." % a.refusal)
                return
            return super().ftp_RNTO(path)

        def _busy(self, path):
            if path in Handler.busy:
                self.respond("550 " + in_use)
                return True
            if os.path.basename(path.rstrip("/")) in a.in_use:
                self.respond("%d %s" % (a.refusal, in_use))
                return True
            return False

        def ftp_SIZE(self, path):
            if self._busy(path):
                return
            if a.size_no_such_file and not os.path.lexists(path):
                self.respond("550 No such file or directory.")
                return
            return super().ftp_SIZE(path)

        def ftp_STOR(self, file, mode="w"):
            if "w" in mode and not self._restart_position and os.path.exists(file):
                if a.no_overwrite:
                    self.respond("%d %s: Overwrite permission denied" % (a.refusal, self.fs.fs2ftp(file)))
                    return
                if a.autorename:
                    n = 1
                    while os.path.lexists("%s.%d" % (file, n)):
                        n += 1
                    file = "%s.%d" % (file, n)
            return super().ftp_STOR(file, mode)

        # pyftpdlib takes a STAT it does not offer for a Telnet interrupt and
        # fails on it: the command is refused here instead.
        def ftp_STAT(self, path):
            if a.no_stat:
                self.respond("502 Command not implemented.")
                return
            if path and self._busy(path):
                return
            if not path or not a.stat_form:
                return super().ftp_STAT(path)
            if a.stat_form == "general":
                return super().ftp_STAT("")
            if a.stat_form == "general-line":
                self.respond("211 FTP server status: ok.")
                return
            try:
                self.fs.lstat(path)
            except (OSError, FilesystemError) as err:
                if a.stat_form == "empty":
                    self.push('213-Status of "%s":\r\n' % self.fs.fs2ftp(path))
                    self.respond("213 End of status.")
                else:
                    self.respond("550 %s." % err)
                return
            basedir, filename = os.path.split(path)
            lines = [l.decode("utf8").rstrip("\r\n") for l in self.fs.format_list(basedir, [filename])]
            if a.stat_form == "jdate":
                months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
                lines = [re.sub(r" (%s) " % "|".join(months), lambda m: " %d月 " % (months.index(m.group(1)) + 1),
                                l, count=1) for l in lines]
            dash = "213-" if a.stat_form == "dash" else ""
            self.push('213-Status of "%s":\r\n' % self.fs.fs2ftp(path))
            self.push("".join("%s%s\r\n" % (dash, l) for l in lines))
            self.respond("213 End of status.")
            return path

        def ftp_DELE(self, path):
            if a.delete_words:
                self.respond("%d %s" % (a.refusal, a.delete_words))
                return
            if os.path.basename(path) in a.delete_in_use:
                self.respond("%d %s" % (a.refusal, in_use))
                return
            if a.no_delete:
                self.respond("%d Could not delete %s: Operation not permitted" % (a.refusal, self.fs.fs2ftp(path)))
                return
            return super().ftp_DELE(path)

        def respond(self, resp, logfun=None):
            if a.absent_code != 550 and resp.startswith("550 No such file or directory"):
                resp = "%d%s" % (a.absent_code, resp[3:])
            if getattr(self, "lose_next", False):
                self.lose_next = False
                self.close()
                return
            if logfun is None:
                return super().respond(resp)
            return super().respond(resp, logfun)

        # Counts the command against each rule it matches; true when one of
        # them takes this command.
        def _hit(self, rules, cmd, arg):
            hit = False
            for key, rcmd, name, k, skip in rules:
                if rcmd != cmd or (name is not None and (arg or "").rstrip("/").split("/")[-1] != name):
                    continue
                n = Handler.seen.get(key, 0)
                Handler.seen[key] = n + 1
                hit = hit or skip <= n < skip + k
            return hit

        # The first rule (of NAME, when given) still armed for this command;
        # every matching rule counts it.
        def _armed(self, rules, kind, name=None):
            first = None
            for rule in rules:
                if name is not None and rule[0] != name:
                    continue
                key = "%s %s" % (kind, rule[0])
                n = Handler.seen.get(key, 0)
                Handler.seen[key] = n + 1
                if first is None and n < rule[-1]:
                    first = rule
            return first

        def pre_process_command(self, line, cmd, arg):
            self.listing = cmd in ("LIST", "MLSD")
            if self.listing and (arg or "").rstrip("/").split("/")[-1] in a.refuse_folder:
                self.respond("%d Permission denied." % a.refusal)
                return
            if cmd == "STOR":
                rule = self._armed(short_stores, "short", (arg or "").rstrip("/").split("/")[-1])
                self.short_store = rule[1] if rule else None
            if cmd == "RETR":
                rule = self._armed(cut_retrs, "retr", (arg or "").rstrip("/").split("/")[-1])
                self.cut_retr = rule[1] if rule else None
            if cmd == lose_cmd:
                n = Handler.seen.get("lose:" + cmd, 0)
                Handler.seen["lose:" + cmd] = n + 1
                if lose_skip <= n < lose_skip + lose_k:
                    self.lose_next = True
            if cmd == "STOR" and cut_at >= 0:
                n = Handler.seen.get("cut", 0)
                Handler.seen["cut"] = n + 1
                if cut_at <= n < cut_at + cut_count:
                    self.cut_armed = True
            if cmd == vanish_cmd:
                n = Handler.seen.get("vanish:" + cmd, 0)
                Handler.seen["vanish:" + cmd] = n + 1
                if n == vanish_at:
                    self.vanish_armed = True
            if self._hit(drops, cmd, arg):
                self.close()
                return
            if self._hit(stalls, cmd, arg):
                return
            super().pre_process_command(line, cmd, arg)

    left_out = (("MLSD", "MLST") if a.no_mlsd else ()) + (("SIZE",) if a.no_size else ())
    if left_out:
        Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k not in left_out}

    server = FTPServer(("127.0.0.1", a.port), Handler)
    print("PORT %d" % server.address[1], flush=True)

    def stop(*_):
        server.close_all()
        os._exit(0)

    signal.signal(signal.SIGTERM, stop)

    def watch_stdin():
        try:
            while sys.stdin.buffer.read(1024):
                pass
        except Exception:
            pass
        os.kill(os.getpid(), signal.SIGTERM)

    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
