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
  --close CMD:K[:S]   answer the first K commands CMD after the first S of
                      them with "421" and close the control connection, as
                      a server going down or ending an idle session does
                      (the same form as --drop; repeatable)
  --throttle N        data connections limited to N bytes per second
  --forge NAME        an entry that does not exist, added to every listing;
                      "d:NAME" adds it as a folder (repeatable)
  --no-mlsd           the server offers neither MLSD nor MLST
  --numeric-owner     LIST shows owner and group as numbers (uid, gid), as
                      many Linux servers do
  --vanish CMD:S      the server process ends once 8 KiB of the data of the
                      (S+1)-th command CMD (RETR, STOR) have moved; of a
                      command without data ("SIZE R1.jpg:2", a path's last
                      element as in --drop), once its reply has gone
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
  --refuse CMD:K[:S]  the first K commands CMD after the first S of them are
                      refused "450 Requested action not taken: file busy.",
                      as a server under load or a file in use answers for a
                      moment, and not carried out (the same form as --drop;
                      repeatable)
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
  --fetch-in-use NAME RETR of NAME is refused the same way (repeatable)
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
  --no-rnfr           every RNFR is refused ("550 Rename/move failure"), as
                      Pure-FTPd does with -G
  --unreadable-folder NAME  the folder NAME ("." the login folder) cannot be
                      opened, answered as vsftpd answers it (repeatable):
                      LIST, MLSD or NLST naming it sends one line, the
                      folder's own as "ls -d" gives it, named by its last
                      element as in its parent's listing ("MODIFY"; NLST: as
                      the argument was given, without a trailing "/"), then
                      "226 Directory send OK."; a bare one while it is the
                      current folder
                      sends no data and "226 Transfer done (but failed to
                      open directory)."; STAT naming it shows that one line;
                      everything else in it (CWD, STOR, RETR, SIZE of its
                      files) works
  --pure-ftpd         Pure-FTPd's answers: MLSD gives "type=cdir" and
                      "type=pdir" lines for "." and ".." first (".." of the
                      login folder is the login folder itself, as on a
                      chrooted server, never the folder above); MLSD of a
                      missing folder or of a file and SIZE of a missing file
                      "550 Can't check for file existence"; LIST ends with
                      "226-Options: -l" and "226 N matches total", with no
                      data and N 0 for a missing or empty folder or an
                      argument with a blank (split there); STAT of a file
                      "213-STAT", its line, "213 End.", with no line between
                      for a missing file, a name with a blank or a file in a
                      --refuse-folder folder; DELE of a missing file "550
                      Could not delete NAME: No such file or directory";
                      CWD "550 Can't change directory to NAME: No such file
                      or directory" (NAME as given). A --refuse-folder
                      folder is one without access: CWD "...: Permission
                      denied", MLSD "Can't check for file existence" (both
                      with the --refusal code), LIST "226 0 matches total"
  --japanese          every refusal and error (4xx, 5xx) worded in Japanese
                      as a Japanese Windows server words it: "指定された
                      ファイルが見つかりません。" (missing file), "指定された
                      パスが見つかりません。" (missing folder, or a file in
                      one), "アクセスが拒否されました。" (no access and the
                      refusals of --no-delete, --no-rename, --no-overwrite,
                      --refuse-folder), "プロセスはファイルにアクセスできま
                      せん。別のプロセスが使用中です。" (in use), "既に存在
                      するファイルを作成することはできません。" (--no-rename-
                      over); others by their code
  --iis-detailed      every refusal and error (4xx, 5xx) in IIS's detailed
                      form, its reason worded as Windows words it ("The
                      system cannot find the file specified.", "Access is
                      denied.", ...; in Japanese with --japanese):
                      "550-REASON \r\n Win32 error:   REASON \r\n Error
                      details: File system returned an error.\r\n550 End"
                      ("File system denied the access." for no access), or
                      "500-REASON \r\n500 End" for one not about a file
  --encoding ENC      names in commands, replies and listings in ENC
                      ("cp932": as a Japanese Windows server without UTF-8
                      sends them; UTF-8 by default); files on disk keep
                      their names; FEAT does not offer UTF8 then, "OPTS
                      UTF8 ON" is refused (501) and SYST answers "215
                      Windows_NT"
  --syst TEXT         SYST answers TEXT ("215 UNIX Type: L8": a UNIX server
                      that holds CP932 names)
  --inetutils         answers as inetutils ftpd (and netkit ftpd) answer:
                      OPTS, FEAT, MLSD and MLST are "500 'LINE': command
                      not understood.", SYST "215 UNIX Type: L8", and names
                      are kept as the bytes given (UTF-8 as other programs
                      write them)
  --full-store NAME:N[:K[:CODE]]  a disk that fills: the first K STORs (1
                      by default) of a name matching NAME ("*.xls", "*")
                      keep only the file's first N bytes, read the rest of
                      the data and lose it, and are answered CODE (452 by
                      default; 451, 552 or 426) in place of 226, in the
                      words vsftpd, ProFTPD and Pure-FTPd use (repeatable)
  --delete-aborted    a STOR answered 4xx or 5xx once its file was opened
                      leaves no file of its name, as ProFTPD does with
                      "DeleteAbortedStores on"
  --room N            a disk of N bytes: a STOR keeps only what fits beside
                      the account's other files (the file it replaces
                      counts for nothing), reads the rest of the data and
                      loses it, and is answered "451 Failure writing to
                      local file." in place of 226, as vsftpd, ProFTPD and
                      Pure-FTPd answer a full disk
  --reset-store NAME:N[:K]  the first K STORs (1 by default) of a name
                      matching NAME keep N bytes, then the data connection
                      is reset and the store answered "426 Connection
                      closed; transfer aborted." (repeatable)
  --refuse-store      every STOR is refused before its data: "553 Could not
                      create file."
  --no-files-found CODE  LIST of an empty folder (or one listed as empty:
                      --unreadable-empty, --other-account) sends no data
                      and answers "450 No files found" (CODE 450) or "CODE
                      No files found." (550)
  --dot-lines         LIST sends "." and ".." lines first, as "ls -la" does
                      (an empty folder: those two alone), both with the
                      listed folder's own facts
  --unreadable-empty NAME[:MODE]  the folder NAME cannot be read and is
                      listed as an empty one, as ProFTPD without MLSD
                      ("FactsAdvertise off") lists it (repeatable): LIST and
                      NLST of it send no data and "226 Transfer complete"
                      (with --pure-ftpd: "226 0 matches total"), MLSD of it
                      is refused ("PATH: Permission denied", the --refusal
                      code), and its line in its parent's LIST shows the
                      mode MODE (octal, 000 by default: "d---------"); "."
                      is the login folder; MLST of it gives its facts with
                      "UNIX.mode=0MODE", and with --no-mlsd FEAT leaves out
                      MLST while MLSD and MLST are carried out, as ProFTPD
                      does with "FactsAdvertise off"; everything else in it
                      works (the tests run as root, whom no mode stops)
  --echo-path         a listing (LIST, MLSD) ends with "226 Successfully
                      transferred "/PATH"", PATH the folder as given without
                      a trailing "/", as FileZilla Server ends one
  --open-then-425 PATTERN[:K]  the first K STORs of a name matching PATTERN
                      (every one without K) create or empty the file, then
                      answer "425 Security: Bad IP connecting." with no 1xx,
                      as vsftpd, ProFTPD and Pure-FTPd do when the data
                      connection cannot be made (repeatable)
  --no-list           an account that may store but not list (vsftpd's
                      "dirlist_enable=NO"): LIST, MLSD, NLST, MLST and STAT
                      of a path are refused "550 Permission denied.", SIZE
                      and DELE of a missing file answered "550 Could not get
                      file size." and "550 Delete operation failed."
  --command-log FILE  every command's verb is appended to FILE, a line each
  --other-account NAME  the folder NAME is another account's (root's, mode
                      0700), answered as ProFTPD without MLSD
                      ("FactsAdvertise off") answers it (repeatable): its
                      line in its parent's LIST shows "drwx------" and owner
                      and group root; LIST and NLST of it send no data and
                      "226 Transfer complete"; MLST of it gives its facts
                      with "perm=" empty and "UNIX.mode=0700"; CWD and MLSD
                      of it, and SIZE, STAT, MDTM, RETR, STOR, DELE and MLST
                      of anything in it, are refused ("550 ARG: Permission
                      denied"); with --no-mlsd FEAT leaves out MLST while
                      MLSD and MLST are carried out
  --no-mlst           neither MLSD nor MLST is carried out ("500 Command not
                      understood"), with --unreadable-empty and
                      --other-account too: a server without MLST
  --vsftpd            answers as vsftpd in its default settings answers a
                      missing file: SIZE "550 Could not get file size.",
                      DELE "550 Delete operation failed."; STAT of a path
                      "213-Status follows:" and "213 End of status" with no
                      line between; neither MLSD nor MLST
  --deny CMD          once logged in, CMD is refused "550 Permission
                      denied." and still offered in FEAT, as vsftpd's
                      cmds_denied does (repeatable)
  --max-per-ip N[:LAG]  a limit of N control connections from one address,
                      as vsftpd's max_per_ip and Pure-FTPd's -C set it: one
                      more is greeted "421 There are too many connections
                      from your internet address." and closed ("LIMIT" in
                      the command log); a closed connection still counts for
                      LAG seconds (0 by default), as a server that has not
                      yet seen its session end
  --hold-reply CMD[ NAME]:S[:K[:SKIP]]  the final answer (not a 1xx) of the
                      first K (1) commands CMD (on a path whose last element
                      is NAME) after the first SKIP (0) of them comes S
                      seconds late, once the command is carried out (a
                      store's 226, the data all in; a rename done), and
                      every command after it on that connection is answered
                      only after it, as a server that handles one command at
                      a time; where the client closes its side meanwhile (a
                      half-close: shutdown of its writing), the answer and
                      those of the commands queued behind it still go, and
                      the server closes the connection after them, as
                      ProFTPD does ("HOLD" in the command log; repeatable)
  --late CMD[ NAME]:S[:K[:SKIP]]  the first K (1) commands CMD (on a path
                      whose last element is NAME) after the first SKIP (0)
                      of them reach the server S seconds late, as a
                      loaded network or a lost and resent packet delivers
                      them: every line the client sends after one waits
                      behind it, and a close of the client's meanwhile comes
                      after it, so that the server still carries it out and
                      answers it ("LATE" in the command log as it arrives,
                      its verb as the server gets it; repeatable). The port
                      named is then that of real_ftp.py's proxy, in front of
                      the server on a port of its own; data connections go
                      to the server itself
  --idle-close S      a control connection without a command for S seconds
                      (0.5: half a second) is answered "421 Timeout." and
                      closed, as vsftpd's idle_session_timeout ends it
                      ("IDLE" in the command log)
"""
import argparse
import codecs
import errno
import fnmatch
import io
import itertools
import os
import re
import signal
import socket
import struct
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS, FilesystemError
from pyftpdlib.handlers import BufferedIteratorProducer, FTPHandler, ThrottledDTPHandler
from pyftpdlib.ioloop import IOLoop
from pyftpdlib.log import logger
from pyftpdlib.servers import FTPServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--user", action="append", default=[])
    ap.add_argument("--fail-delay", type=float, default=0.1)
    ap.add_argument("--drop", action="append", default=[])
    ap.add_argument("--close", action="append", default=[])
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
    ap.add_argument("--refuse", action="append", default=[])
    ap.add_argument("--hold-reply", action="append", default=[])
    ap.add_argument("--late", action="append", default=[])
    ap.add_argument("--idle-close", type=float, default=0.0)
    ap.add_argument("--busy-source", action="store_true")
    ap.add_argument("--short-store", action="append", default=[])
    ap.add_argument("--mlsd-no-size", action="store_true")
    ap.add_argument("--cut-list-inside", action="append", default=[])
    ap.add_argument("--stat-form", default="")
    ap.add_argument("--in-use", action="append", default=[])
    ap.add_argument("--delete-in-use", action="append", default=[])
    ap.add_argument("--fetch-in-use", action="append", default=[])
    ap.add_argument("--refuse-folder", action="append", default=[])
    ap.add_argument("--no-rename", action="store_true")
    ap.add_argument("--list-eplf", action="store_true")
    ap.add_argument("--delete-words", default="")
    ap.add_argument("--refuse-rename-from", action="append", default=[])
    ap.add_argument("--size-no-such-file", action="store_true")
    ap.add_argument("--absent-code", type=int, default=550)
    ap.add_argument("--no-rnfr", action="store_true")
    ap.add_argument("--unreadable-folder", action="append", default=[])
    ap.add_argument("--pure-ftpd", action="store_true")
    ap.add_argument("--japanese", action="store_true")
    ap.add_argument("--iis-detailed", action="store_true")
    ap.add_argument("--encoding", default="")
    ap.add_argument("--full-store", action="append", default=[])
    ap.add_argument("--delete-aborted", action="store_true")
    ap.add_argument("--room", type=int, default=-1)
    ap.add_argument("--reset-store", action="append", default=[])
    ap.add_argument("--refuse-store", action="store_true")
    ap.add_argument("--open-then-425", action="append", default=[])
    ap.add_argument("--no-list", action="store_true")
    ap.add_argument("--command-log", default="")
    ap.add_argument("--no-files-found", type=int, default=0)
    ap.add_argument("--dot-lines", action="store_true")
    ap.add_argument("--unreadable-empty", action="append", default=[])
    ap.add_argument("--echo-path", action="store_true")
    ap.add_argument("--inetutils", action="store_true")
    ap.add_argument("--syst", default="")
    ap.add_argument("--other-account", action="append", default=[])
    ap.add_argument("--no-mlst", action="store_true")
    ap.add_argument("--vsftpd", action="store_true")
    ap.add_argument("--deny", action="append", default=[])
    ap.add_argument("--max-per-ip", default="")
    a = ap.parse_args()
    # The server's encoding of names and replies; pyftpdlib itself speaks
    # UTF-8 only, so its bytes are recoded on the way out.
    enc = codecs.lookup(a.encoding or "utf8").name
    utf8 = enc == "utf-8"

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
    closes = rules("close", a.close)
    stalls = rules("stall", a.stall)
    refuses = rules("refuse", a.refuse)
    # "CMD[ NAME]:S[:K[:SKIP]]": (key, command, name or None, seconds, K,
    # SKIP).
    holds = []
    for h in a.hold_reply:
        parts = h.split(":")
        cmd, _, name = parts[0].partition(" ")
        holds.append(("hold " + h, cmd.upper(), name or None, float(parts[1]),
                      int(parts[2]) if len(parts) > 2 else 1, int(parts[3]) if len(parts) > 3 else 0))

    def note_command(line):
        if a.command_log:
            with open(a.command_log, "a") as log:
                log.write(line + "\n")
    forged = list(a.forge)
    # (name, K) and (name, N bytes, K)
    cut_lists = [(c.split(":")[0], int(c.split(":")[1]) if ":" in c else 1) for c in a.cut_list]
    in_use = "The process cannot access the file because it is being used by another process."

    # A refusal's kind decides its words on a Windows server, in English and
    # in Japanese; the Japanese words of the others go by their code.
    windows_words = {
        "file": "The system cannot find the file specified.",
        "path": "The system cannot find the path specified.",
        "access": "Access is denied.",
        "in-use": in_use,
        "exists": "Cannot create a file when that file already exists.",
        "notdir": "The directory name is invalid.",
        "notempty": "The directory is not empty.",
    }
    japanese_words = {
        "file": "指定されたファイルが見つかりません。",
        "path": "指定されたパスが見つかりません。",
        "access": "アクセスが拒否されました。",
        "in-use": "プロセスはファイルにアクセスできません。別のプロセスが使用中です。",
        "exists": "既に存在するファイルを作成することはできません。",
        "notdir": "ディレクトリ名が無効です。",
        "notempty": "ディレクトリが空ではありません。",
        "fs": "要求された操作をファイル システムで実行できませんでした。",
    }
    japanese_by_code = {
        "421": "サービスを利用できません。接続を閉じます。",
        "425": "データ接続を開けません。",
        "426": "接続が閉じられたため、転送を中止しました。",
        "450": "ファイルを使用できないため、操作を実行できませんでした。",
        "451": "エラーが発生したため、操作を中止しました。",
        "452": "ディスクの空き領域が足りません。",
        "500": "コマンドを認識できません。",
        "501": "パラメーターまたは引数の構文が正しくありません。",
        "502": "コマンドは実装されていません。",
        "503": "コマンドの順序が正しくありません。",
        "504": "このパラメーターのコマンドは実装されていません。",
        "530": "ログインしていません。",
        "550": "要求された操作を実行できませんでした。",
        "553": "ファイル名が許可されていません。",
    }
    kind_of_errno = {errno.ENOENT: "missing", errno.EACCES: "access", errno.EPERM: "access",
                     errno.EEXIST: "exists", errno.ENOTDIR: "notdir", errno.ENOTEMPTY: "notempty",
                     errno.EISDIR: "access"}
    kind_of_text = {os.strerror(e): k for e, k in kind_of_errno.items()}
    folder_cmds = ("CWD", "XCWD", "CDUP", "XCUP", "LIST", "NLST", "MLSD", "RMD", "XRMD", "MKD", "XMKD")
    cut_retrs = [(c.split(":")[0], int(c.split(":")[1]), int(c.split(":")[2]) if c.count(":") > 1 else 1)
                 for c in a.cut_retr]
    cut_insides = [(c.split(":")[0], int(c.split(":")[2]) if c.count(":") > 1 else 0,
                    int(c.split(":")[1]) if ":" in c else 1) for c in a.cut_list_inside]
    short_stores = [(c.split(":")[0], int(c.split(":")[1]), int(c.split(":")[2]) if c.count(":") > 1 else 1)
                    for c in a.short_store]

    # (pattern, N bytes, K, reply code)
    full_stores = []
    for c in a.full_store:
        parts = c.split(":")
        full_stores.append((parts[0], int(parts[1]), int(parts[2]) if len(parts) > 2 else 1,
                            int(parts[3]) if len(parts) > 3 else 452))
    # (pattern, K): K of -1 takes every STOR of the name.
    open_425 = [(c.split(":")[0], int(c.split(":")[1]) if ":" in c else -1) for c in a.open_then_425]
    reset_stores = [(c.split(":")[0], int(c.split(":")[1]), int(c.split(":")[2]) if c.count(":") > 1 else 1)
                    for c in a.reset_store]
    full_words = {451: "451 Failure writing to local file.",
                  452: "452 Error writing file: No space left on device",
                  552: "552 Requested file action aborted. Exceeded storage allocation.",
                  426: "426 Transfer aborted. No space left on device"}

    owner_group = "1001     1001    " if a.numeric_owner else "owner    group   "
    # --unreadable-empty: the folder's name, and its mode with the
    # permissions its parent's LIST shows for it.
    unreadable_empty = {}
    for u in a.unreadable_empty:
        name, _, mode = u.partition(":")
        bits = int(mode or "0", 8)
        unreadable_empty[name] = (bits, "d" + "".join(c if bits & (1 << (8 - i)) else "-"
                                                      for i, c in enumerate("rwxrwxrwx")))
    other_accounts = set(a.other_account)
    # Servers that carry out MLST without offering it: ProFTPD's
    # "FactsAdvertise off".
    facts_unadvertised = bool(unreadable_empty or other_accounts) and not a.no_mlst

    class ForgingFS(AbstractedFS):
        if a.numeric_owner:
            def get_user_by_uid(self, uid):
                return uid

            def get_group_by_gid(self, gid):
                return gid

        def _enc(self, text):
            return text.encode(enc, "replace")

        # pyftpdlib's lines are UTF-8; the server's encoding may differ.
        def _recode(self, lines):
            if utf8:
                return lines
            return (self._enc(line.decode("utf8", "replace")) for line in lines)

        # Lines are made while the data connection sends them; a cut counts
        # only the listings that show its line (every listing for "*").
        def _cut(self, lines):
            armed_cmd = getattr(self.cmd_channel, "listing", False)
            if not armed_cmd or (not cut_lists and not cut_insides):
                return lines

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
                        if line.endswith(self._enc(" " + name + "\r\n")) and armed("list " + name, k):
                            return
                    for name, drop, k in cut_insides:
                        if name != "*" and line.endswith(self._enc(" " + name + "\r\n")) and \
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
            yield from self._recode(super().format_list(basedir, listing, ignore_err))
            for f in forged:
                kind, name = ("d", f[2:]) if f.startswith("d:") else ("-", f)
                perm = "drwxr-xr-x" if kind == "d" else "-rw-r--r--"
                yield self._enc("%s   1 %s       10 Jan 01 00:00 %s\r\n" % (perm, owner_group, name))

        def _forged_mlsx(self, basedir, listing, perms, facts, ignore_err, mlsd):
            lines = super().format_mlsx(basedir, listing, perms, facts, ignore_err)
            yield from self._recode(lines) if mlsd else lines
            for f in forged:
                kind, name = ("dir", f[2:]) if f.startswith("d:") else ("file", f)
                size = "" if a.mlsd_no_size else "size=10;"
                line = "type=%s;%smodify=20200101000000; %s\r\n" % (kind, size, name)
                yield self._enc(line) if mlsd else line.encode("utf8", self.cmd_channel.unicode_errors)

        def _eplf(self, basedir, listing):
            for name in listing:
                st = os.stat(os.path.join(basedir, name))
                facts = "/" if os.path.isdir(os.path.join(basedir, name)) else "r,s%d" % st.st_size
                yield self._enc("+%s,\t%s\r\n" % (facts, name))

        # An --unreadable-empty folder's line shows its mode; an
        # --other-account folder's its mode 0700 and root as its owner.
        def _modes(self, lines):
            for line in lines:
                for name, (_, perm) in unreadable_empty.items():
                    if line.startswith(b"d") and line.endswith(self._enc(" " + name + "\r\n")):
                        line = perm.encode() + line[10:]
                for name in other_accounts:
                    if line.startswith(b"d") and line.endswith(self._enc(" " + name + "\r\n")):
                        _, links, _, _, rest = line.split(None, 4)
                        size, rest = rest.split(None, 1)
                        line = b"drwx------ %3s %-8s %-8s %8s %s" % (links, b"root", b"root", size, rest)
                yield line

        def format_list(self, basedir, listing, ignore_err=True):
            if a.list_eplf:
                return self._cut(self._eplf(basedir, listing))
            return self._cut(self._modes(self._forged_list(basedir, listing, ignore_err)))

        def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
            if a.mlsd_no_size:
                facts = [f for f in facts if f != "size"]
            # MLST puts its line on the control connection, which pyftpdlib
            # decodes as UTF-8 first; MLSD's lines go out as they are.
            mlsd = getattr(self.cmd_channel, "current_cmd", "") == "MLSD"
            if a.pure_ftpd and mlsd:
                return self._cut(self._pure_dots(basedir, listing, perms, facts, ignore_err))
            return self._cut(self._forged_mlsx(basedir, listing, perms, facts, ignore_err, mlsd))

        # Pure-FTPd's "." and ".." lines first. The login folder is its own
        # parent, as on a chrooted server: the folder above it is the
        # system's temporary folder, whose times other programs change
        # between two listings.
        def _pure_dots(self, basedir, listing, perms, facts, ignore_err):
            root = os.path.normpath(basedir) == os.path.normpath(self.root)
            dots = self._recode(super().format_mlsx(basedir, ["."] if root else [".", ".."], perms, facts,
                                                    ignore_err))
            for line in dots:
                yield line
                if root:
                    yield line.replace(b"type=cdir", b"type=pdir")[:-len(b" .\r\n")] + b" ..\r\n"
            yield from self._forged_mlsx(basedir, listing, perms, facts, ignore_err, True)

        # An armed RETR reads only the file's first N bytes; the transfer
        # then ends as if complete. A store onto a full disk keeps only its
        # first N bytes.
        def open(self, filename, mode):
            f = super().open(filename, mode)
            if "w" in mode:
                self.cmd_channel.store_path = filename
            full = getattr(self.cmd_channel, "full_store", None)
            if full is not None and "w" in mode:
                return Capped(f, full[1])
            room = getattr(self.cmd_channel, "room_left", None)
            if room is not None and "w" in mode:
                self.cmd_channel.room_file = Capped(f, room)
                return self.cmd_channel.room_file
            n = getattr(self.cmd_channel, "cut_retr", None)
            if n is None or "r" not in mode:
                return f
            self.cmd_channel.cut_retr = None
            with f:
                head = io.BytesIO(f.read(n))
            head.name = filename
            return head

    # A file on a disk that fills: the bytes past the room are lost.
    class Capped:
        def __init__(self, f, room):
            self._f, self._room = f, room
            self.overflowed = False

        def write(self, data):
            left = self._room - self._f.tell()
            if left > 0:
                self._f.write(data[:left])
            if left < len(data):
                self.overflowed = True
            return len(data)

        def __getattr__(self, attr):
            return getattr(self._f, attr)

    lose_cmd, lose_k, lose_skip = "", 0, 0
    if a.lose_reply:
        parts = a.lose_reply.split(":")
        lose_cmd, lose_k = parts[0].upper(), int(parts[1])
        lose_skip = int(parts[2]) if len(parts) > 2 else 0
    vanish_cmd, vanish_name, vanish_at = "", None, -1
    if a.vanish:
        vanish_cmd, _, vanish_name = a.vanish.split(":")[0].partition(" ")
        vanish_cmd, vanish_name, vanish_at = vanish_cmd.upper(), vanish_name or None, int(a.vanish.split(":")[1])

    cut_at, cut_bytes, cut_count = -1, 0, 0
    if a.cut_store:
        parts = a.cut_store.split(":")
        cut_at, cut_bytes, cut_count = int(parts[0]), int(parts[1]), int(parts[2]) if len(parts) > 2 else 1

    # --max-per-ip: the limit, the lag, and per address the connections
    # open and the times at which the lagging ones stop counting.
    per_ip_limit, per_ip_lag = 0, 0.0
    if a.max_per_ip:
        parts = a.max_per_ip.split(":")
        per_ip_limit = int(parts[0])
        per_ip_lag = float(parts[1]) if len(parts) > 1 else 0.0
    per_ip_open, per_ip_lagging = {}, {}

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
            # A reset after the armed store's N bytes: the file keeps them.
            n = getattr(self.cmd_channel, "reset_store", None)
            if n is not None and self.receive and self.tot_bytes_received >= n and not self._closed:
                self.cmd_channel.reset_store = None
                self.file_obj.flush()
                os.truncate(self.file_obj.name, n)
                self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                self._resp = ("426 Connection closed; transfer aborted.", logger.debug)
                self.transfer_finished = False
                self.close()
                return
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
        # A UNIX server keeps a name's bytes as it is given them.
        if a.inetutils:
            unicode_errors = "surrogateescape"
        abstracted_fs = ForgingFS
        auth_failed_timeout = a.fail_delay
        permit_foreign_addresses = False
        passive_ports = None  # the system chooses
        seen = {}
        dtp_handler = Dtp
        use_sendfile = False
        if a.idle_close > 0:
            timeout = a.idle_close

        busy = set()

        # The command being carried out, its argument as given and the path
        # pyftpdlib made of it: a refusal's words depend on them.
        current_cmd, raw_arg, cur_path = "", "", ""
        # The kind of the refusal being sent ("file", "access", ...), when
        # the code that refuses knows it.
        kind = None
        # The lines that end the listing being sent, in place of pyftpdlib's
        # "226 Transfer complete." (a function, called once it is sent).
        final = None

        def handle(self):
            if per_ip_limit:
                ip, now = self.remote_ip, time.monotonic()
                lagging = [t for t in per_ip_lagging.get(ip, []) if t > now]
                per_ip_lagging[ip] = lagging
                if per_ip_open.get(ip, 0) + len(lagging) >= per_ip_limit:
                    note_command("LIMIT")
                    self.respond("421 There are too many connections from your internet address.")
                    self.close_when_done()
                    return
                per_ip_open[ip] = per_ip_open.get(ip, 0) + 1
                self.per_ip_counted = True
            return super().handle()

        # vsftpd's words as its idle_session_timeout ends a session, sent as
        # they are: never held nor reworded as the command answers are.
        def handle_timeout(self):
            if not a.idle_close:
                return super().handle_timeout()
            note_command("IDLE")
            FTPHandler.respond(self, "421 Timeout.")
            self.close_when_done()

        def close(self):
            if getattr(self, "per_ip_counted", False):
                # Gone, yet counted a while longer.
                self.per_ip_counted = False
                ip = self.remote_ip
                per_ip_open[ip] -= 1
                per_ip_lagging.setdefault(ip, []).append(time.monotonic() + per_ip_lag)
            return super().close()

        def decode(self, data):
            return data.decode(enc, self.unicode_errors)

        def push(self, s):
            super(FTPHandler, self).push(s.encode(enc, "replace"))

        def refuse(self, code, text, kind):
            self.kind = kind
            try:
                self.respond("%d %s" % (code, text))
            finally:
                self.kind = None

        # Windows tells a missing file from a missing folder on its way (and
        # a file on the way from a folder that is none).
        def _on_way(self, kind):
            if kind == "notdir" and self.current_cmd not in folder_cmds:
                return "path"
            if kind != "missing":
                return kind
            if self.current_cmd in folder_cmds:
                return "path"
            return "file" if os.path.isdir(os.path.dirname(self.cur_path)) else "path"

        def _kind_of(self, err):
            return self._on_way(kind_of_errno.get(getattr(err, "errno", None)))

        # The kind of a refusal that pyftpdlib words itself.
        def _guess_kind(self, text):
            t = text.rstrip(".")
            exists = bool(self.cur_path) and os.path.lexists(self.cur_path)
            if t in kind_of_text:
                kind = kind_of_text[t]
            elif t == "No such directory":
                kind = "notdir" if exists else "path"
            elif t.endswith(" is not retrievable"):
                kind = "access" if exists else "missing"
            elif t in ("Not enough privileges", "Can't rename home directory", "Can't remove root directory") \
                    or "outside the user's root" in t:
                kind = "access"
            else:
                return None
            return self._on_way(kind)

        # A refusal as --japanese and --iis-detailed word it: the lines before
        # its last, and its last.
        def _worded(self, resp):
            code, text = resp[:3], resp[4:]
            kind = self.kind or self._guess_kind(text)
            if a.japanese:
                if kind in japanese_words:
                    text = japanese_words[kind]
                elif code == "530" and text.startswith("Authentication failed"):
                    text = "ユーザー名またはパスワードが正しくありません。"
                else:
                    text = japanese_by_code.get(code, "要求を処理できませんでした。")
            elif a.iis_detailed and kind in windows_words:
                text = windows_words[kind]
            if not a.iis_detailed:
                return [], "%s %s" % (code, text)
            lines = ["%s-%s " % (code, text)]
            if kind is not None:
                if a.japanese:
                    why = "ファイル システムによってアクセスが拒否されました。" if kind == "access" else \
                        "ファイル システムからエラーが返されました。"
                    lines += [" Win32 エラー:   %s " % text, " エラーの詳細: %s" % why]
                else:
                    why = "File system denied the access." if kind == "access" else \
                        "File system returned an error."
                    lines += [" Win32 error:   %s " % text, " Error details: %s" % why]
            return lines, "%s End" % code

        # Sends a listing made here (bytes lines) and ends it with final's
        # lines.
        def _send_listing(self, lines, final, cmd):
            self.final = final
            self.push_dtp_data(BufferedIteratorProducer(iter(lines)), isproducer=True, cmd=cmd)

        def push_dtp_data(self, data, isproducer=False, file=None, cmd=None):
            if cmd == "NLST" and not utf8 and not isproducer:
                data = data.decode("utf8", "replace").encode(enc, "replace")
            return super().push_dtp_data(data, isproducer, file, cmd)

        @staticmethod
        def _refused(name):
            return (name or "").rstrip("/").split("/")[-1] in a.refuse_folder

        # A file in a --refuse-folder folder, or such a folder.
        def _in_refused(self, path):
            parts = os.path.relpath(path, self.fs.root).split(os.sep)
            return any(p in a.refuse_folder for p in (parts if os.path.isdir(path) else parts[:-1]))

        # LIST's argument without its leading options ("-la").
        def _operand(self):
            words = self.raw_arg.strip().split(" ")
            while words and words[0].startswith("-"):
                words.pop(0)
            return " ".join(words).strip()

        # An --unreadable-folder folder: "." is the login folder, the others
        # go by their last element.
        def _unreadable(self, path):
            if not a.unreadable_folder or not self.fs.isdir(path):
                return False
            path, root = os.path.normpath(path), os.path.normpath(self.fs.root)
            if path == root:
                return "." in a.unreadable_folder
            return os.path.basename(path) in a.unreadable_folder

        # The folder's own line, as "ls -d" gives it (MLSD: its facts), named
        # by its last element, as vsftpd names it.
        def _own_line(self, path, mlsd):
            basedir, name = os.path.split(os.path.normpath(path))
            if mlsd:
                facts = [f for f in self._current_facts if not (a.mlsd_no_size and f == "size")]
                perms = self.authorizer.get_perms(self.username)
                lines = AbstractedFS.format_mlsx(self.fs, basedir, [name], perms, facts)
            else:
                lines = AbstractedFS.format_list(self.fs, basedir, [name])
            return self._named(lines, name, self._operand().rstrip("/").split("/")[-1] or "/")

        # A line made for name, shown under another name.
        @staticmethod
        def _named(lines, name, shown):
            line = b"".join(lines).decode("utf8", "replace")
            return line[:len(line) - len(name) - 2] + shown

        # vsftpd lists a folder it cannot open as that one line when named,
        # and sends nothing when it is the current folder.
        def _unreadable_listing(self, path, cmd):
            if not self._operand():
                self._send_listing([], lambda: ["226 Transfer done (but failed to open directory)."], cmd)
                return path
            line = (self._operand().rstrip("/") or "/") if cmd == "NLST" else self._own_line(path, cmd == "MLSD")
            self._send_listing([(line + "\r\n").encode(enc, "replace")], lambda: ["226 Directory send OK."], cmd)
            return path

        def ftp_LIST(self, path):
            operand = self._operand()
            target = self.fs.ftp2fs(operand or self.fs.cwd) if operand != self.raw_arg.strip() else path
            if self._unreadable(target):
                return self._unreadable_listing(target, "LIST")
            listed_empty = self._unreadable_empty(target) or self._other_account(target) == "itself"
            if a.no_files_found and self.fs.isdir(target) and (listed_empty or not self.fs.listdir(target)):
                self.respond("%d No files found%s" % (a.no_files_found, "" if a.no_files_found == 450 else "."))
                return
            if listed_empty:
                return self._empty_listing("LIST")
            if a.pure_ftpd:
                return self._pure_list()
            self._echo_path(target, operand)
            if a.dot_lines and self.fs.isdir(target):
                lines = [(self._dot_line(target, d) + "\r\n").encode(enc, "replace") for d in (".", "..")]
                listing = self.fs.format_list(target, sorted(self.fs.listdir(target)))
                final = self.final or (lambda: ["226 Transfer complete."])
                self._send_listing(itertools.chain(lines, listing), final, "LIST")
                return path
            return super().ftp_LIST(path)

        # An --unreadable-empty folder, which the account cannot read: its
        # name and mode ("." the login folder), else None.
        def _unreadable_empty(self, path):
            if not unreadable_empty or not self.fs.isdir(path):
                return None
            path = os.path.normpath(path)
            name = "." if path == os.path.normpath(self.fs.root) else os.path.basename(path)
            return (name, unreadable_empty[name][0]) if name in unreadable_empty else None

        # MLST gives such a folder's own facts, its mode among them, as
        # ProFTPD gives them.
        def ftp_MLST(self, path):
            if self._other_account(path) == "itself":
                shown = self.fs.fs2ftp(path)
                modify = time.strftime("%Y%m%d%H%M%S", time.gmtime(os.stat(path).st_mtime))
                self.push("250-Start of list for %s\r\n" % (self.raw_arg or shown))
                self.push(" modify=%s;perm=;type=dir;UNIX.group=0;UNIX.groupname=root;UNIX.mode=0700;"
                          "UNIX.owner=0;UNIX.ownername=root; %s\r\n" % (modify, shown))
                self.respond("250 End of list")
                return path
            folder = self._unreadable_empty(path)
            if not folder:
                return super().ftp_MLST(path)
            shown = self.fs.fs2ftp(path)
            modify = time.strftime("%Y%m%d%H%M%S", time.gmtime(os.stat(path).st_mtime))
            perm = "cdmpe" if folder[1] & 0o111 else ""
            self.push("250-Start of list for %s\r\n" % (self.raw_arg or shown))
            self.push(" modify=%s;perm=%s;type=dir;UNIX.mode=0%o; %s\r\n" % (modify, perm, folder[1], shown))
            self.respond("250 End of list")
            return path

        # An --other-account folder: "itself", or "inside" for what is in it
        # (found by the names of the folders on its way), else None.
        def _other_account(self, path):
            if not other_accounts:
                return None
            parts = os.path.relpath(os.path.normpath(path), os.path.normpath(self.fs.root)).split(os.sep)
            if parts[-1] in other_accounts and self.fs.isdir(path):
                return "itself"
            return "inside" if any(p in other_accounts for p in parts[:-1]) else None

        # ProFTPD lists a folder it cannot read as an empty one.
        def _empty_listing(self, cmd):
            if a.pure_ftpd and cmd == "LIST":
                final = ["226-Options: -l", "226 0 matches total"]
            else:
                final = ["226 Transfer complete"]
            self._send_listing([], lambda: final, cmd)

        # "." or ".." of a listed folder, both with the folder's own facts.
        def _dot_line(self, path, dots):
            basedir, name = os.path.split(os.path.normpath(path))
            return self._named(AbstractedFS.format_list(self.fs, basedir, [name]), name, dots)

        # FileZilla Server's end of a listing names the folder listed.
        def _echo_path(self, target, operand):
            if a.echo_path and self.fs.isdir(target):
                shown = "/" + operand.strip("/")
                self.final = lambda: ['226 Successfully transferred "%s"' % shown]

        # Pure-FTPd takes each word of the argument for a name and counts
        # what it lists.
        def _pure_list(self):
            words = [w for w in self.raw_arg.split(" ") if w]
            names = [w for w in words if not w.startswith("-")]
            lines = []
            if len(names) <= 1 and not (names and self._refused(names[0])):
                path = self.fs.ftp2fs(names[0] if names else self.fs.cwd)
                try:
                    if self.fs.isdir(path):
                        lines = self.fs.format_list(path, sorted(self.fs.listdir(path)))
                    elif self.fs.lexists(path):
                        basedir, name = os.path.split(path)
                        lines = self.fs.format_list(basedir, [name])
                except OSError:
                    lines = []
            count = [0]

            def counted():
                for line in lines:
                    count[0] += 1
                    yield line
            options = "-a -l" if any("a" in w for w in words if w.startswith("-")) else "-l"
            self._send_listing(counted(), lambda: ["226-Options: " + options, "226 %d matches total" % count[0]],
                               "LIST")

        def ftp_MLSD(self, path):
            if self._unreadable(path):
                return self._unreadable_listing(path, "MLSD")
            if self._unreadable_empty(path):
                self.refuse(a.refusal, "%s: Permission denied" % self.raw_arg.rstrip("/"), "access")
                return
            if a.pure_ftpd and self._refused(self.raw_arg):
                self.refuse(a.refusal, "Can't check for file existence", "access")
                return
            if a.pure_ftpd and not self.fs.isdir(path):
                self.refuse(550, "Can't check for file existence", "notdir" if self.fs.lexists(path) else "path")
                return
            self._echo_path(path, self.raw_arg)
            return super().ftp_MLSD(path)

        def ftp_NLST(self, path):
            if self._unreadable(path):
                return self._unreadable_listing(path, "NLST")
            if self._unreadable_empty(path) or self._other_account(path) == "itself":
                return self._empty_listing("NLST")
            return super().ftp_NLST(path)

        def ftp_CWD(self, path):
            if a.pure_ftpd:
                name = self.raw_arg
                if self._refused(name):
                    self.refuse(a.refusal, "Can't change directory to %s: Permission denied" % name, "access")
                    return
                if not self.fs.isdir(path):
                    why, kind = ("Not a directory", "notdir") if self.fs.lexists(path) else \
                        ("No such file or directory", "path")
                    self.refuse(550, "Can't change directory to %s: %s" % (name, why), kind)
                    return
            return super().ftp_CWD(path)

        # A server without UTF-8 neither offers it nor takes it; one that
        # carries out MLST without offering it (ProFTPD's "FactsAdvertise
        # off") leaves it out.
        def ftp_FEAT(self, line):
            hide_mlst = a.no_mlsd and facts_unadvertised
            if utf8 and not hide_mlst:
                return super().ftp_FEAT(line)
            push = self.push

            def without(s):
                if not utf8:
                    s = s.replace(" UTF8\r\n", "")
                return re.sub(r" MLST [^\r]*\r\n", "", s) if hide_mlst else s
            self.push = lambda s: push(without(s))
            try:
                return super().ftp_FEAT(line)
            finally:
                del self.push

        # A Japanese Windows server says so; --syst stands in for another.
        def ftp_SYST(self, line):
            if a.syst:
                self.respond(a.syst)
            elif not utf8:
                self.respond("215 Windows_NT")
            else:
                super().ftp_SYST(line)

        def ftp_OPTS(self, line):
            if not utf8 and line.split(" ")[0].upper() == "UTF8":
                self.respond("501 UTF8 not supported.")
                return
            # As most servers take it (vsftpd, ProFTPD, IIS); Pure-FTPd
            # offers UTF8 but refuses the OPTS.
            if utf8 and not a.pure_ftpd and line.upper() == "UTF8 ON":
                self.respond("200 Always in UTF8 mode.")
                return
            return super().ftp_OPTS(line)

        def ftp_RNFR(self, path):
            if a.no_rnfr:
                self.refuse(a.refusal, "Rename/move failure", "access")
                return
            return super().ftp_RNFR(path)

        def ftp_RNTO(self, path):
            if self._rnfr and os.path.basename(self._rnfr) in a.refuse_rename_from:
                self._rnfr = None
                self.refuse(a.refusal, "Rename not permitted.", "access")
                return
            if a.no_rename and self._rnfr:
                if a.busy_source:
                    Handler.busy.add(self._rnfr)
                self._rnfr = None
                self.refuse(a.refusal, "Rename not permitted.", "access")
                return
            refused = self._rnfr and os.path.exists(path) and (a.no_overwrite or a.no_rename_over)
            if refused and a.busy_source:
                Handler.busy.add(self._rnfr)
            if a.no_overwrite and self._rnfr and os.path.exists(path):
                self._rnfr = None
                self.refuse(a.refusal, "%s: Rename permission denied" % self.fs.fs2ftp(path), "access")
                return
            if a.no_rename_over and self._rnfr and os.path.exists(path):
                self._rnfr = None
                self.refuse(a.refusal, "File exists.", "exists")
                return
            return super().ftp_RNTO(path)

        def _busy(self, path):
            if path in Handler.busy:
                self.refuse(550, in_use, "in-use")
                return True
            if os.path.basename(path.rstrip("/")) in a.in_use:
                self.refuse(a.refusal, in_use, "in-use")
                return True
            return False

        def ftp_SIZE(self, path):
            if self._busy(path):
                return
            if a.pure_ftpd and not self.fs.lexists(path):
                self.refuse(550, "Can't check for file existence", "file")
                return
            if a.size_no_such_file and not self.fs.lexists(path):
                self.respond("550 No such file or directory.")
                return
            return super().ftp_SIZE(path)

        def ftp_STOR(self, file, mode="w"):
            if a.refuse_store:
                self.refuse(553, "Could not create file.", "access")
                return
            last = os.path.basename(file)
            for pattern, k in open_425:
                if not fnmatch.fnmatchcase(last, pattern):
                    continue
                key = "425 %s" % pattern
                n = Handler.seen.get(key, 0)
                Handler.seen[key] = n + 1
                if k < 0 or n < k:
                    # The file is opened (and emptied) before the data
                    # connection, which then cannot be made.
                    open(file, "wb").close()
                    self.respond("425 Security: Bad IP connecting.")
                    return
            if "w" in mode and not self._restart_position and os.path.exists(file):
                if a.no_overwrite:
                    self.refuse(a.refusal, "%s: Overwrite permission denied" % self.fs.fs2ftp(file), "access")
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
            if path and self._unreadable(path):
                self.push('213-Status of "%s":\r\n%s\r\n' % (self.fs.fs2ftp(path), self._own_line(path, False)))
                self.respond("213 End of status.")
                return path
            if path and a.pure_ftpd and not a.stat_form:
                return self._pure_stat(path)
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
                    self.refuse(550, "%s." % err, self._kind_of(err))
                return
            basedir, filename = os.path.split(path)
            lines = [l.decode(enc, "replace").rstrip("\r\n") for l in self.fs.format_list(basedir, [filename])]
            if a.stat_form == "jdate":
                months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
                lines = [re.sub(r" (%s) " % "|".join(months), lambda m: " %d月 " % (months.index(m.group(1)) + 1),
                                l, count=1) for l in lines]
            dash = "213-" if a.stat_form == "dash" else ""
            self.push('213-Status of "%s":\r\n' % self.fs.fs2ftp(path))
            self.push("".join("%s%s\r\n" % (dash, l) for l in lines))
            self.respond("213 End of status.")
            return path

        # Pure-FTPd lists what STAT names between "213-STAT" and "213 End.",
        # nothing for what it cannot find (it splits names at blanks).
        def _pure_stat(self, path):
            lines = []
            if " " not in self.raw_arg.strip() and self.fs.lexists(path) and not self._in_refused(path):
                try:
                    if self.fs.isdir(path):
                        lines = list(self.fs.format_list(path, sorted(self.fs.listdir(path))))
                    else:
                        basedir, name = os.path.split(path)
                        lines = list(self.fs.format_list(basedir, [name]))
                except OSError:
                    lines = []
            self.push("213-STAT\r\n")
            super(FTPHandler, self).push(b"".join(lines))
            self.respond("213 End.")
            return path

        def ftp_DELE(self, path):
            if a.delete_words:
                self.respond("%d %s" % (a.refusal, a.delete_words))
                return
            if os.path.basename(path) in a.delete_in_use:
                self.refuse(a.refusal, in_use, "in-use")
                return
            if a.no_delete:
                self.refuse(a.refusal, "Could not delete %s: Operation not permitted" % self.fs.fs2ftp(path),
                            "access")
                return
            if a.pure_ftpd and not self.fs.lexists(path):
                self.refuse(550, "Could not delete %s: No such file or directory" % self.raw_arg, "file")
                return
            return super().ftp_DELE(path)

        # The client has closed its side of the control connection (a
        # shutdown of its writing, or a close): nothing more comes from it.
        client_done = False
        # The lines that came while an answer is held; None while none is.
        held_lines = None
        # A read of the client's lines is under way.
        reading = False

        def handle_read(self):
            self.reading = True
            try:
                return super().handle_read()
            finally:
                self.reading = False

        # The client's close read while an answer is held: as a server that
        # handles one command at a time, the command is carried out and
        # answered first (and the lines queued behind it), then the
        # connection closes. pyftpdlib itself would close it at once, the
        # answer lost.
        def handle_close(self):
            if self.reading and self.held_lines is not None and not self._closed:
                self.client_done = True
                self._stop_reading()
                return
            return super().handle_close()

        # An end of data stays readable: the connection is left to sending.
        def _stop_reading(self):
            wanted = self.ioloop.WRITE if self.producer_fifo else 0
            if self._wanted_io_events != wanted:
                self.ioloop.modify(self._fileno, wanted)
                self._wanted_io_events = wanted

        def initiate_send(self):
            super().initiate_send()
            if self.client_done and not self._closed:
                self._stop_reading()

        def found_terminator(self):
            if self.held_lines is not None:
                self.held_lines.append(b"".join(self._in_buffer))
                self._in_buffer, self._in_buffer_len = [], 0
                return
            return super().found_terminator()

        def respond(self, resp, logfun=None):
            held = getattr(self, "hold_reply", None)
            if held is not None and resp[:1] in "2345":
                # The command's final answer, late: the data (if any) is in
                # and the file closed.
                self.hold_reply = None
                note_command("HOLD")
                # As a server that handles one command at a time, nothing
                # after it is answered before it.
                self.held_lines = []

                def answer():
                    queued, self.held_lines = self.held_lines, None
                    self.respond(resp, logfun)
                    for i, line in enumerate(queued):
                        if self._closed:
                            return
                        if self.held_lines is not None:
                            # A queued command's answer is held in turn: the
                            # lines after it wait for it.
                            self.held_lines[:0] = queued[i:]
                            return
                        self._in_buffer, self._in_buffer_len = [line], len(line)
                        FTPHandler.found_terminator(self)
                    if self.client_done and not self._closed and self.held_lines is None:
                        # Everything the client sent is answered: the close
                        # it asked for.
                        self.close_when_done()

                self.call_later(held, answer)
                return
            if a.absent_code != 550 and resp.startswith("550 No such file or directory"):
                resp = "%d%s" % (a.absent_code, resp[3:])
            if getattr(self, "lose_next", False):
                self.lose_next = False
                self.close()
                return
            room_file = getattr(self, "room_file", None)
            if room_file is not None and resp.startswith(("226", "4", "5")):
                self.room_file = None
                if room_file.overflowed and resp.startswith("226"):
                    resp = full_words[451]
            full = getattr(self, "full_store", None)
            if full is not None and resp.startswith("226"):
                # The data was read; the disk took only part of it.
                self.full_store = None
                resp = full_words.get(full[3], "%d Error writing file." % full[3])
            stored = getattr(self, "store_path", None)
            if stored is not None and resp[:1] in "2345":
                self.store_path = None
                if a.delete_aborted and resp[:1] in "45" and os.path.lexists(stored):
                    os.remove(stored)
            lines = []
            if self.final is not None and resp.startswith(("226 Transfer complete", "4")):
                if resp[0] == "2":
                    *lines, resp = self.final()
                self.final = None
            if resp[:1] in "45" and (a.japanese or a.iis_detailed):
                lines, resp = self._worded(resp)
            if lines:
                self.push("".join(l + "\r\n" for l in lines))
            r = super().respond(resp) if logfun is None else super().respond(resp, logfun)
            if getattr(self, "vanish_replied", False):
                # The reply is in the socket's buffer, which the exit still
                # sends; the listening socket goes with the process.
                os._exit(0)
            return r

        def process_command(self, cmd, *args, **kwargs):
            self.cur_path = args[0] if args and isinstance(args[0], str) else ""
            return super().process_command(cmd, *args, **kwargs)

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

        # The first rule whose pattern matches name and that is still armed
        # (each rule counts the commands it matches).
        def _matched(self, rules, kind, name):
            for rule in rules:
                if not fnmatch.fnmatchcase(name, rule[0]):
                    continue
                key = "%s %s" % (kind, rule[0])
                n = Handler.seen.get(key, 0)
                Handler.seen[key] = n + 1
                if n < rule[2]:
                    return rule
            return None

        def pre_process_command(self, line, cmd, arg):
            self.current_cmd, self.raw_arg, self.cur_path = cmd, arg or "", ""
            note_command(cmd)
            self.hold_reply = None
            for key, hcmd, name, secs, k, skip in holds:
                if hcmd != cmd or (name is not None and (arg or "").rstrip("/").split("/")[-1] != name):
                    continue
                n = Handler.seen.get(key, 0)
                Handler.seen[key] = n + 1
                if skip <= n < skip + k and self.hold_reply is None:
                    self.hold_reply = secs
            if cmd in a.deny and self.authenticated:
                # vsftpd's cmds_denied: refused in these words, still in FEAT.
                self.respond("550 Permission denied.")
                return
            if cmd == "RETR" and self.authenticated and os.path.basename((arg or "").rstrip("/")) in a.fetch_in_use:
                self.refuse(a.refusal, in_use, "in-use")
                return
            if a.no_list and (cmd in ("LIST", "MLSD", "NLST", "MLST") or (cmd == "STAT" and arg)):
                self.respond("550 Permission denied.")
                return
            if a.vsftpd and cmd == "STAT" and arg and self.authenticated:
                # vsftpd's status of a path holds no line of it.
                self.push("213-Status follows:\r\n")
                self.respond("213 End of status")
                return
            if (a.no_list or a.vsftpd) and cmd in ("SIZE", "DELE") and self.authenticated:
                # vsftpd's words, which do not say the file is missing.
                if not os.path.lexists(self.fs.ftp2fs(self.fs.ftpnorm(arg or ""))):
                    self.respond("550 Could not get file size." if cmd == "SIZE" else "550 Delete operation failed.")
                    return
            if a.inetutils and cmd in ("OPTS", "FEAT", "MLSD", "MLST"):
                self.respond("500 '%s': command not understood." % line)
                return
            self.listing = cmd in ("LIST", "MLSD")
            # Pure-FTPd answers such a folder in its own way (ftp_LIST, ...).
            if self.listing and self._refused(arg) and not a.pure_ftpd:
                self.refuse(a.refusal, "Permission denied.", "access")
                return
            if other_accounts and arg and self.authenticated:
                where = self._other_account(self.fs.ftp2fs(arg))
                itself = ("CWD", "XCWD", "MLSD")
                inside = itself + ("SIZE", "STAT", "MDTM", "RETR", "STOR", "DELE", "MLST")
                if (where == "itself" and cmd in itself) or (where == "inside" and cmd in inside):
                    self.refuse(550, "%s: Permission denied" % arg.rstrip("/"), "access")
                    return
            self.full_store = None
            self.room_left = self.room_file = None
            if cmd == "STOR" and a.room >= 0 and self.authenticated:
                target = os.path.realpath(self.fs.ftp2fs(self.fs.ftpnorm(arg or "")))
                used = 0
                for top, _, names in os.walk(self.fs.root):
                    for n in names:
                        p = os.path.realpath(os.path.join(top, n))
                        if p != target and os.path.isfile(p):
                            used += os.path.getsize(p)
                self.room_left = max(a.room - used, 0)
            if cmd == "STOR":
                rule = self._armed(short_stores, "short", (arg or "").rstrip("/").split("/")[-1])
                self.short_store = rule[1] if rule else None
                last = (arg or "").rstrip("/").split("/")[-1]
                self.full_store = self._matched(full_stores, "full", last)
                rule = self._matched(reset_stores, "reset", last)
                self.reset_store = rule[1] if rule else None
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
            if cmd == vanish_cmd and (vanish_name is None or
                                      (arg or "").rstrip("/").split("/")[-1] == vanish_name):
                n = Handler.seen.get("vanish:" + cmd, 0)
                Handler.seen["vanish:" + cmd] = n + 1
                if n == vanish_at:
                    self.vanish_armed = True
                    # Without data the server goes as soon as it has answered.
                    self.vanish_replied = cmd not in ("RETR", "STOR", "APPE", "STOU", "LIST", "MLSD", "NLST")
            if self._hit(drops, cmd, arg):
                self.close()
                return
            if self._hit(closes, cmd, arg):
                self.respond("421 Service not available, closing control connection.")
                self.close_when_done()
                return
            if self._hit(stalls, cmd, arg):
                note_command("STALL")
                return
            if self._hit(refuses, cmd, arg):
                self.respond("450 Requested action not taken: file busy.")
                return
            super().pre_process_command(line, cmd, arg)

    # ProFTPD carries out MLSD and MLST even where FEAT leaves them out.
    hidden_mlsd = (a.no_mlsd and not facts_unadvertised) or a.no_mlst or a.vsftpd
    left_out = (("MLSD", "MLST") if hidden_mlsd else ()) + (("SIZE",) if a.no_size else ())
    if left_out:
        Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k not in left_out}

    # pyftpdlib's epoll loop takes a time-out of 0 for none at all: a timer
    # come due at once (its idle timer, once a command has reset it) would
    # wait for the next event on a socket.
    class Loop(IOLoop):
        def poll(self, timeout):
            return super().poll(0.001 if timeout == 0 else timeout)

    server = FTPServer(("127.0.0.1", 0 if a.late else a.port), Handler, ioloop=Loop())
    port = server.address[1]
    if a.late:
        # The relay real servers are reached through, in mode "": it refuses
        # nothing and leaves the data connections alone. The server logs the
        # verbs it gets itself.
        from real_ftp import Proxy
        port = Proxy(port, "", "", command_log=a.command_log, lates=a.late, port=a.port, server_logs=True).port
    print("PORT %d" % port, flush=True)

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
