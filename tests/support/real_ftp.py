#!/usr/bin/python3
"""Starts one real FTP server for the tests, in one setting.

Takes ftp_server.py's way of talking (tests/support/FtpServer.cpp): the
account as "--user NAME:PASSWORD:FOLDER", "PORT <n>" on the first line of
standard output once the server accepts connections on 127.0.0.1, and the
end when standard input closes. A server started on a port the launcher
chose shows a token of its own in its greeting, so that a row never takes
another row's server (which may have bound the port meanwhile) for its own. Where the server cannot be had, the first
line is "FAIL <reason>" (or "SKIP <reason>" where the machine does not allow
a setting) and the launcher ends.

Options:
  --kind KIND       vsftpd, proftpd, pure-ftpd, inetutils, netkit, twisted,
                    pyftpdlib
  --setting S       (repeatable) norename, nodelete, nooverwrite, newnames
                    (Pure-FTPd -r -K), nolist, nomlsd, deleteaborted,
                    nosize (vsftpd: SIZE and MDTM refused with 550),
                    maxperip1 (one control connection per address:
                    vsftpd's max_per_ip=1, Pure-FTPd -C 1, ProFTPD's
                    MaxClientsPerHost 1; the launcher's own probes of the
                    greeting are gone from the server's count before the
                    port is named)
  --tools DIR       where scripts/realftp.sh unpacked the servers and wrote
                    the account's name and password
  --tmpfs PATH:N    a tmpfs of N bytes mounted on PATH (an empty folder) for
                    the server's life, the account's folder made in it
  --mode M          passive or active: the row's transfer mode. The server is
                    reached through a proxy on the control connection that
                    refuses the other mode's commands (PORT and EPRT, or
                    PASV and EPSV), so a row meant passive fails where the
                    client would listen for a data connection.
  --break-store NAME  the first STOR of NAME gets no data connection: in
                    active mode the proxy answers its PORT (EPRT) itself and
                    hands the server a closed port in its place; in passive
                    mode the proxy stands between the client and the
                    server's passive port and never connects that store's
                    data to the server, which gives up after its accept
                    time-out (only vsftpd's can be set: passive rows of
                    other servers are refused)
  --refuse CMD:K[:S]  (repeatable) the proxy answers the first K commands
                    CMD after the first S of them itself, "450 Requested
                    action not taken: file busy.", as a server under load or
                    a file in use answers for a moment; "CMD NAME:K[:S]"
                    counts only the commands CMD on a path whose last
                    element is NAME (ftp_server.py's form)
  --hold-reply CMD:S[:K[:SKIP]]  (repeatable) the proxy holds the final
                    answer (not a 1xx) of the first K (1) commands CMD after
                    the first SKIP (0) of them for S seconds before it passes
                    it on, and with it every later answer: a store's 226 that
                    comes late, the data all in; "CMD NAME:S[:K[:SKIP]]"
                    counts only those on a path whose last element is NAME.
                    A held answer puts "HOLD" in the command log
  --late CMD:S[:K[:SKIP]]  (repeatable) the first K (1) commands CMD after
                    the first SKIP (0) of them reach the
                    server S seconds late, as a loaded network or a lost and
                    resent packet delivers them: every line the client sends
                    after one waits behind it, and a close of the client's
                    meanwhile is passed on after it, so that the server still
                    carries it out and answers it; "CMD NAME:S[:K[:SKIP]]" counts
                    only those on a path whose last element is NAME. "LATE"
                    goes in the command log as it comes to the proxy, its
                    verb as it goes on to the server
  --close CMD:K[:S]  (repeatable) the proxy answers the first K commands
                    CMD after the first S of them itself, "421 Timeout.", as
                    vsftpd ends a session, and closes the session's
                    connections (the client's at once, the server's after
                    --close-lag), the command not passed on ("CLOSE" in the
                    command log); --refuse's form
  --vanish CMD:S     once the server has answered the (S+1)-th command CMD
                    ("SIZE R1.jpg:2", --refuse's form), the proxy closes
                    the connections and stops listening: a server gone, whose
                    new connections are refused
  --close-lag S     the proxy passes the client's close of a control
                    connection on to the server S seconds late, as a
                    network may: the server counts the session a moment
                    after the client has left it
  --command-log FILE  every command the proxy passes to the server goes on
                    a line of FILE (its verb alone), as ftp_server.py's
                    --command-log: what a row counts (with --mode); a
                    session the server greets with a 421 (one connection too
                    many from the address) puts "LIMIT" there, as
                    ftp_server.py's --max-per-ip does
  --user N:P:DIR    the login folder is DIR; the name and password are those
                    of the unprivileged account (the servers log in a real
                    account), except on Twisted and pyftpdlib

The servers run as root and serve the account; its folder is made the
account's. Each writes its configuration and log into a private temporary
folder, whose logs are printed to standard error at the end.
"""
import argparse
import warnings

with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    import crypt
import os
import pwd
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def greeting(port):
    """The server's whole 220 greeting on port, or b"" where none came."""
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=10) as c:
            text = b""
            for line in lines_of(c):
                text += line
                if re.match(rb"^\d{3} ", line):
                    break
            return text if text.startswith(b"220") else b""
    except OSError:
        return b""


def wait_listening(port, proc, token=None, seconds=60):
    """True once the port answers with a greeting (one that carries token,
    where given); False if proc ended."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if proc is not None and proc.poll() is not None:
            return False
        text = greeting(port)
        if text and (token is None or token.encode() in text):
            return True
        time.sleep(0.05)
    return False


def lib_env(tree):
    """The environment that finds the libraries scripts/realftp.sh unpacked
    beside a server."""
    arch = subprocess.run(["gcc", "-print-multiarch"], capture_output=True, text=True).stdout.strip()
    dirs = [os.path.join(tree, *p) for p in (("usr", "lib", arch), ("lib", arch), ("usr", "lib"), ("lib",))]
    return dict(os.environ, LD_LIBRARY_PATH=":".join(d for d in dirs if os.path.isdir(d)))


def make_own(path, uid, gid):
    """The folder and everything in it the account's; every folder above it
    open to the account."""
    for root, dirs, files in os.walk(path):
        for n in dirs + files:
            os.lchown(os.path.join(root, n), uid, gid)
    os.chown(path, uid, gid)
    up = os.path.dirname(path)
    while up not in ("/", ""):
        st = os.stat(up)
        if not st.st_mode & 0o001:
            os.chmod(up, st.st_mode | 0o011)
        up = os.path.dirname(up)


class Launch:
    def __init__(self, a, private):
        self.a = a
        self.d = private
        self.procs = []
        self.logs = []
        user = a.user[0].split(":", 2) if a.user else ["", "", os.getcwd()]
        self.home = os.path.abspath(user[2])
        self.user, self.password = user[0], user[1]
        self.settings = set(a.setting)
        self.token = "row-%s" % os.urandom(8).hex()
        self.account = None
        acc = os.path.join(a.tools, "account")
        if a.kind not in ("twisted", "pyftpdlib"):
            if not os.path.exists(acc):
                raise Failure("no account: run scripts/realftp.sh %s" % a.tools)
            with open(acc) as f:
                name, self.password = f.read().split("\n")[:2]
            self.user = name
            self.account = pwd.getpwnam(name)

    def tool(self, *parts):
        p = os.path.join(self.a.tools, *parts)
        if not os.path.exists(p):
            raise Failure("%s is missing: run scripts/realftp.sh %s" % (p, self.a.tools))
        return p

    def spawn(self, args, env=None, **kw):
        log = open(os.path.join(self.d, "%s-%d.out" % (os.path.basename(args[0]), len(self.procs))), "wb")
        self.logs.append(log.name)
        p = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, env=env,
                             start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def start_with_port(self, start):
        """start(port) -> process; tried on a few ports (another test may
        take the one chosen between its choice and the server's bind)."""
        for _ in range(5):
            port = free_port()
            p = start(port)
            if wait_listening(port, p, self.token):
                return port
            if p.poll() is None:
                raise Failure("%s did not answer on port %d with its own greeting" % (self.a.kind, port))
        raise Failure("%s ended at its start: %s" % (self.a.kind, self.log_tail()))

    def log_tail(self):
        out = []
        for n in self.logs + [os.path.join(self.d, f) for f in os.listdir(self.d) if f.endswith(".log")]:
            try:
                with open(n, "rb") as f:
                    out.append(f.read()[-1500:].decode("utf-8", "replace"))
            except OSError:
                pass
        return " | ".join(s.strip().replace("\n", " / ") for s in out if s.strip())

    # ---- the servers

    def vsftpd(self, port):
        if not os.path.exists("/usr/sbin/vsftpd"):
            raise Failure("/usr/sbin/vsftpd is missing: run scripts/deps.sh")
        empty = os.path.join(self.d, "empty")
        os.makedirs(empty, exist_ok=True)
        denied = []
        if "norename" in self.settings:
            denied += ["RNFR", "RNTO"]
        if "nodelete" in self.settings:
            denied += ["DELE"]
        if "nosize" in self.settings:
            denied += ["SIZE", "MDTM"]
        lines = [
            "listen=YES", "listen_ipv6=NO", "listen_address=127.0.0.1", "listen_port=%d" % port,
            "background=NO", "anonymous_enable=NO", "local_enable=YES", "write_enable=YES",
            "local_umask=022", "local_root=%s" % self.home, "pam_service_name=vsftpd",
            "secure_chroot_dir=%s" % empty, "connect_from_port_20=NO", "xferlog_enable=NO",
            "seccomp_sandbox=NO", "log_ftp_protocol=YES", "vsftpd_log_file=%s/vsftpd.log" % self.d,
            "dual_log_enable=YES", "xferlog_file=%s/xfer.log" % self.d, "pasv_min_port=0",
            "ftpd_banner=%s" % self.token,
        ]
        if self.a.break_store and self.a.mode == "passive":
            lines.append("accept_timeout=3")
        if denied:
            lines.append("cmds_denied=" + ",".join(denied))
        if "nolist" in self.settings:
            lines.append("dirlist_enable=NO")
        if "maxperip1" in self.settings:
            lines.append("max_per_ip=1")
        conf = os.path.join(self.d, "vsftpd.conf")
        with open(conf, "w") as f:
            f.write("\n".join(lines) + "\n")
        os.chmod(conf, 0o600)
        return self.spawn(["/usr/sbin/vsftpd", conf])

    def proftpd(self, port):
        root = os.path.join(self.a.tools, "proftpd")
        exe = self.tool("proftpd", "usr", "sbin", "proftpd")
        acc = self.account
        with open(os.path.join(self.d, "passwd"), "w") as f:
            f.write("%s:%s:%d:%d::%s:/bin/sh\n" % (
                acc.pw_name, crypt.crypt(self.password, crypt.mksalt(crypt.METHOD_SHA512)), acc.pw_uid,
                acc.pw_gid, self.home))
        with open(os.path.join(self.d, "group"), "w") as f:
            f.write("%s:x:%d:\n" % (acc.pw_name, acc.pw_gid))
        os.chmod(os.path.join(self.d, "passwd"), 0o600)
        limits = []
        if "norename" in self.settings:
            limits.append("<Limit RNFR RNTO>\n  DenyAll\n</Limit>")
        if "nodelete" in self.settings:
            limits.append("<Limit DELE>\n  DenyAll\n</Limit>")
        conf = """ServerName "test"
ServerType standalone
DefaultServer on
Port {port}
DefaultAddress 127.0.0.1
SocketBindTight on
UseIPv6 off
User {user}
Group {user}
PidFile {d}/proftpd.pid
ScoreboardFile {d}/proftpd.scoreboard
DelayTable {d}/proftpd.delay
WtmpLog off
TransferLog none
SystemLog {d}/proftpd.log
UseReverseDNS off
RequireValidShell off
AuthOrder mod_auth_file.c
AuthUserFile {d}/passwd
AuthGroupFile {d}/group
Umask 022
MaxInstances 50
{perhost}ServerIdent on "{token}"
DeleteAbortedStores {aborted}
FactsAdvertise {facts}
<Directory />
  AllowOverwrite {overwrite}
  {limits}
</Directory>
""".format(port=port, token=self.token, user=acc.pw_name, d=self.d, limits="\n  ".join(limits),
           overwrite="off" if "nooverwrite" in self.settings else "on",
           facts="off" if "nomlsd" in self.settings else "on",
           aborted="on" if "deleteaborted" in self.settings else "off",
           perhost="MaxClientsPerHost 1\n" if "maxperip1" in self.settings else "")
        path = os.path.join(self.d, "proftpd.conf")
        with open(path, "w") as f:
            f.write(conf)
        return self.spawn([exe, "-n", "-q", "-c", path], env=lib_env(root))

    def pure_ftpd(self, port):
        root = os.path.join(self.a.tools, "pure-ftpd")
        exe = self.tool("pure-ftpd", "usr", "sbin", "pure-ftpd")
        pw = os.path.join(root, "usr", "bin", "pure-pw")
        db = os.path.join(self.d, "pureftpd.pdb")
        if not os.path.exists(db):
            acc = self.account
            r = subprocess.run([pw, "useradd", acc.pw_name, "-u", str(acc.pw_uid), "-g", str(acc.pw_gid),
                                "-D", self.home, "-f", os.path.join(self.d, "pureftpd.passwd"), "-m",
                                "-F", db], input=("%s\n%s\n" % (self.password, self.password)).encode(),
                               capture_output=True, env=lib_env(root))
            if r.returncode != 0:
                raise Failure("pure-pw: " + (r.stdout + r.stderr).decode("utf-8", "replace"))
        # Its greeting shows a line of the "fortunes" file.
        fortune = os.path.join(self.d, "fortune")
        with open(fortune, "w") as f:
            f.write(self.token + "\n")
        args = [exe, "-S", "127.0.0.1,%d" % port, "-l", "puredb:" + db, "-E", "-H", "-F", fortune]
        if "norename" in self.settings:
            args.append("-G")
        if "nodelete" in self.settings:
            args.append("-K")
        if "newnames" in self.settings:
            args += ["-r", "-K"]
        if "maxperip1" in self.settings:
            args += ["-C", "1"]
        return self.spawn(args, env=lib_env(root))

    def inetd(self, exe_parts, name):
        """netkit and inetutils ftpd run from inetd: an acceptor hands each
        connection to a new ftpd. Their login folder is the account's entry
        in /etc/passwd, so the acceptor runs in a private mount namespace
        with this server's folder bound over it."""
        exe = self.tool(*exe_parts)
        if not os.path.exists("/etc/pam.d/ftp"):
            raise Failure("no PAM service \"ftp\" (/etc/pam.d/ftp): run scripts/realftp.sh %s" % self.a.tools)
        port_file = os.path.join(self.d, "acceptor.port")
        args = ["unshare", "--mount", "--propagation", "private", sys.executable, os.path.abspath(__file__),
                "--acceptor", port_file, "--acceptor-exe", exe, "--acceptor-bind",
                self.home + ":" + self.account.pw_dir]
        p = self.spawn(args, env=lib_env(os.path.dirname(os.path.dirname(os.path.dirname(exe)))))
        end = time.monotonic() + 60
        while time.monotonic() < end and p.poll() is None:
            if os.path.exists(port_file):
                with open(port_file) as f:
                    text = f.read()
                if text.endswith("\n"):
                    port = int(text)
                    if wait_listening(port, p):
                        return port
                    break
            time.sleep(0.05)
        raise Failure("%s's acceptor did not start: %s" % (name, self.log_tail()))

    def twisted(self):
        port_file = os.path.join(self.d, "twisted.port")
        p = self.spawn([sys.executable, os.path.abspath(__file__), "--twisted-child", port_file,
                        "--user", "%s:%s:%s" % (self.user, self.password, self.home)])
        end = time.monotonic() + 60
        while time.monotonic() < end and p.poll() is None:
            if os.path.exists(port_file):
                with open(port_file) as f:
                    text = f.read()
                if text.endswith("\n") and wait_listening(int(text), p):
                    return int(text)
            time.sleep(0.05)
        raise Failure("Twisted's FTP server did not start: %s" % self.log_tail())

    def pyftpdlib(self):
        args = [sys.executable, os.path.join(HERE, "ftp_server.py"),
                "--user", "%s:%s:%s" % (self.user, self.password, self.home)]
        if "norename" in self.settings:
            args.append("--no-rename")
        if "nodelete" in self.settings:
            args.append("--no-delete")
        if "nomlsd" in self.settings:
            args.append("--no-mlsd")
        p = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             start_new_session=True)
        self.procs.append(p)
        line = p.stdout.readline().decode().strip()
        if not line.startswith("PORT "):
            raise Failure("pyftpdlib did not start")
        return int(line[5:])

    def start(self):
        port = self.start_kind()
        if "maxperip1" in self.settings:
            self.wait_sessions_gone()
        return port

    def wait_sessions_gone(self, seconds=30):
        """Until no session process of the server's is left: the greetings
        the launcher read no longer count against the limit per address
        (the servers count a session until they reap its process)."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if not any(children(p.pid) for p in self.procs if p.poll() is None):
                return
            time.sleep(0.05)
        raise Failure("the server's sessions of the launcher's probes did not end")

    def start_kind(self):
        kind = self.a.kind
        if self.account is not None:
            make_own(self.home, self.account.pw_uid, self.account.pw_gid)
        if kind == "vsftpd":
            return self.start_with_port(self.vsftpd)
        if kind == "proftpd":
            return self.start_with_port(self.proftpd)
        if kind == "pure-ftpd":
            return self.start_with_port(self.pure_ftpd)
        if kind == "inetutils":
            return self.inetd(["inetutils", "usr", "sbin", "ftpd"], "inetutils ftpd")
        if kind == "netkit":
            return self.inetd(["netkit", "usr", "sbin", "in.ftpd"], "netkit ftpd")
        if kind == "twisted":
            return self.twisted()
        if kind == "pyftpdlib":
            return self.pyftpdlib()
        raise Failure("unknown server kind " + kind)

    def stop(self):
        for p in self.procs:
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except OSError:
                    pass
        for p in self.procs:
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(p.pid, signal.SIGKILL)
                except OSError:
                    pass
                p.wait()


class Failure(Exception):
    pass


def children(pid):
    """The process ids of pid's children (not yet reaped ones included)."""
    out = []
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/children" % (pid, task)) as f:
                out += f.read().split()
    except OSError:
        pass
    return out


# ---- the proxy on the control connection: the row's transfer mode, and
# one store's data connection made impossible

ACTIVE_COMMANDS = (b"PORT", b"EPRT")
PASSIVE_COMMANDS = (b"PASV", b"EPSV")


def command_spec(spec):
    """A "CMD[ NAME]:N[:...]" option of the proxy: the command in capitals
    and the name (None for any) as bytes, and the option's fields."""
    parts = spec.split(":")
    cmd, _, arg = parts[0].partition(" ")
    return cmd.upper().encode(), arg.encode() or None, parts


def rule_matches(rule, word, line):
    """A rule of command_spec's form is about this command line: the same
    command, and its name (where it gives one) the path's last element."""
    cmd, name = rule[0], rule[1]
    if cmd != word:
        return False
    last = line.split(b" ", 1)[1].strip().rstrip(b"/").split(b"/")[-1] if b" " in line.strip() else b""
    return name is None or last == name


class Proxy:
    def __init__(self, server_port, mode, name, refuses=(), command_log="", holds=(), vanish="", close_lag=0.0,
                 closes=(), lates=(), port=0, server_logs=False):
        self.server_port = server_port
        self.close_lag = close_lag
        # Behind ftp_server.py, which logs the verbs (and LIMIT) itself: the
        # proxy adds only what the server cannot see.
        self.server_logs = server_logs
        self.mode = mode
        self.name = name
        self.command_log = command_log
        self.broken = False
        # (command, last path element or None, K, S) and how many each saw,
        # across the run's connections.
        self.refuses = []
        for r in refuses:
            cmd, arg, parts = command_spec(r)
            self.refuses.append([cmd, arg, int(parts[1]), int(parts[2]) if len(parts) > 2 else 0, 0])
        # The same for the commands that end the session.
        self.closes = []
        for c in closes:
            cmd, arg, parts = command_spec(c)
            self.closes.append([cmd, arg, int(parts[1]), int(parts[2]) if len(parts) > 2 else 0, 0])
        # (command, last path element or None, seconds, K, SKIP, how many
        # seen).
        self.holds = []
        for h in holds:
            cmd, arg, parts = command_spec(h)
            self.holds.append([cmd, arg, float(parts[1]), int(parts[2]) if len(parts) > 2 else 1,
                               int(parts[3]) if len(parts) > 3 else 0, 0])
        # (command, last path element or None, seconds, K, SKIP, how many
        # seen).
        self.lates = []
        for la in lates:
            cmd, arg, parts = command_spec(la)
            self.lates.append([cmd, arg, float(parts[1]), int(parts[2]) if len(parts) > 2 else 1,
                               int(parts[3]) if len(parts) > 3 else 0, 0])
        # The same form, K unused: [command, name, S, seen].
        self.vanish = None
        if vanish:
            cmd, arg, parts = command_spec(vanish)
            self.vanish = [cmd, arg, int(parts[1]), 0]
        self.lock = threading.Lock()
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", port))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                c, _ = self.sock.accept()
            except OSError:
                return
            threading.Thread(target=self.session, args=(c,), daemon=True).start()

    def hit(self, rules, word, line):
        """True for a command the proxy answers itself, by rules of
        --refuse's form (every matching rule counts it)."""
        hit = False
        with self.lock:
            for rule in rules:
                if not rule_matches(rule, word, line):
                    continue
                _, _, k, skip, seen = rule
                rule[4] = seen + 1
                hit = hit or skip <= seen < skip + k
        return hit

    def held(self, word, line):
        """The seconds a command's final answer is held (0: not held)."""
        secs = 0
        with self.lock:
            for rule in self.holds:
                if not rule_matches(rule, word, line):
                    continue
                _, _, s, k, skip, seen = rule
                rule[5] = seen + 1
                if skip <= seen < skip + k and not secs:
                    secs = s
        return secs

    def late(self, word, line):
        """The seconds a command reaches the server late (0: at once)."""
        secs = 0
        with self.lock:
            for rule in self.lates:
                if not rule_matches(rule, word, line):
                    continue
                _, _, s, k, skip, seen = rule
                rule[5] = seen + 1
                if skip <= seen < skip + k and not secs:
                    secs = s
        return secs

    def note(self, word):
        if self.command_log:
            with self.lock, open(self.command_log, "ab") as log:
                log.write(word + b"\n")

    def vanishes(self, word, line):
        """True for the command after whose answer the server is gone."""
        if self.vanish is None:
            return False
        with self.lock:
            if not rule_matches(self.vanish, word, line):
                return False
            _, _, at, seen = self.vanish
            self.vanish[3] = seen + 1
            return seen == at

    def gone(self):
        """Stops listening: every new connection is refused."""
        shut(self.sock)
        self.sock.close()

    def target(self, word, line):
        """True for the one store whose data connection is broken."""
        if not self.name or word != b"STOR":
            return False
        with self.lock:
            if self.broken or not line[5:].strip().decode("utf-8", "replace").endswith(self.name):
                return False
            self.broken = True
            return True

    def session(self, client):
        try:
            server = socket.create_connection(("127.0.0.1", self.server_port))
        except OSError:
            client.close()
            return
        swallowed = threading.Event()
        state = {"swallow": 0}
        # Passive mode with a store to break: every passive data connection
        # goes through the proxy, which connects it to the server's port at
        # the command it serves (or, for the broken store, never).
        relay = self.mode == "passive" and bool(self.name)
        # Only the last passive reply's connection serves the next data
        # command (one the client never used is dropped).
        passive = {"last": 0, "taken": {}, "ready": threading.Condition()}

        def listen_for(server_data_port):
            s = socket.socket()
            s.bind(("127.0.0.1", 0))
            s.listen(1)
            with passive["ready"]:
                passive["last"] += 1
                gen = passive["last"]

            def take():
                try:
                    s.settimeout(60)
                    c, _ = s.accept()
                except OSError:
                    c = None
                s.close()
                with passive["ready"]:
                    passive["taken"][gen] = (c, server_data_port)
                    passive["ready"].notify_all()

            threading.Thread(target=take, daemon=True).start()
            return s.getsockname()[1]

        def replies():
            try:
                for line in lines_of(server):
                    if not state.get("greeted"):
                        state["greeted"] = True
                        # A server that counts connections per address
                        # refused this one: the client pauses before it
                        # logs in again.
                        if line.startswith(b"421") and not self.server_logs:
                            self.note(b"LIMIT")
                    if state.get("hold") and re.match(rb"^[2-5]\d\d ", line):
                        secs, state["hold"] = state["hold"], 0
                        self.note(b"HOLD")
                        time.sleep(secs)
                    if state["swallow"]:
                        if re.match(rb"^\d{3} ", line):
                            state["swallow"] -= 1
                            state["reply"] = line
                            swallowed.set()
                        continue
                    if relay and line.startswith(b"227 "):
                        m = re.search(rb"(\d+),(\d+),(\d+),(\d+),(\d+),(\d+)", line)
                        if m:
                            port = listen_for(int(m.group(5)) * 256 + int(m.group(6)))
                            line = (line[:m.start()] + b"127,0,0,1,%d,%d" % (port // 256, port % 256) +
                                    line[m.end():])
                    elif relay and line.startswith(b"229 "):
                        m = re.search(rb"\((.)\1\1(\d+)\1\)", line)
                        if m:
                            port = listen_for(int(m.group(2)))
                            d = m.group(1)
                            line = line[:m.start()] + b"(" + d * 3 + b"%d" % port + d + b")" + line[m.end():]
                    client.sendall(line)
                    if state.get("vanish") and re.match(rb"^[2-5]\d\d ", line):
                        # Answered: the server goes, and its connections.
                        self.gone()
                        for sk in (client, server):
                            shut(sk)
                        return
            except OSError:
                pass
            shut(client, socket.SHUT_WR)

        def pipe(src, dst):
            try:
                while True:
                    data = src.recv(65536)
                    if not data:
                        break
                    dst.sendall(data)
            except OSError:
                pass
            for sk, how in ((dst, socket.SHUT_WR), (src, socket.SHUT_RD)):
                shut(sk, how)

        def data_for(word, line):
            """Connects the client's passive data connection to the server,
            except for the broken store's."""
            with passive["ready"]:
                gen = passive["last"]
                passive["ready"].wait_for(lambda: gen in passive["taken"], 30)
                c, server_data_port = passive["taken"].pop(gen, (None, 0))
                for old in [g for g in passive["taken"] if g < gen]:
                    stale = passive["taken"].pop(old)[0]
                    if stale is not None:
                        stale.close()
            if c is None:
                return
            if self.target(word, line):
                c.close()  # the server waits for this store's data in vain
                return
            try:
                d = socket.create_connection(("127.0.0.1", server_data_port), timeout=10)
                d.settimeout(None)
            except OSError:
                c.close()
                return
            threading.Thread(target=pipe, args=(c, d), daemon=True).start()
            threading.Thread(target=pipe, args=(d, c), daemon=True).start()

        threading.Thread(target=replies, daemon=True).start()
        held = None
        refused = ACTIVE_COMMANDS if self.mode == "passive" else PASSIVE_COMMANDS if self.mode == "active" else ()
        try:
            for line in lines_of(client):
                word = line.split(b" ", 1)[0].strip().upper()
                lag = self.late(word, line)
                if lag:
                    # As a loaded network delivers it: whatever the client
                    # sends after it, its close too, waits behind it.
                    self.note(b"LATE")
                    time.sleep(lag)
                if word in refused:
                    client.sendall(b"502 %s refused: this row runs in %s mode.\r\n" %
                                   (word, self.mode.encode()))
                    continue
                if self.hit(self.closes, word, line):
                    # vsftpd's words as it ends a session (its idle time-out).
                    self.note(b"CLOSE")
                    client.sendall(b"421 Timeout.\r\n")
                    shut(client)
                    # The server sees the session end as late as a close
                    # from the client would reach it (--close-lag).
                    if self.close_lag:
                        time.sleep(self.close_lag)
                    shut(server)
                    return
                if self.hit(self.refuses, word, line):
                    client.sendall(b"450 Requested action not taken: file busy.\r\n")
                    continue
                if not self.server_logs:
                    self.note(word)
                secs = self.held(word, line)
                if self.vanishes(word, line):
                    state["vanish"] = True
                if relay and word in DATA_COMMANDS:
                    data_for(word, line)
                if self.mode == "active" and self.name and word in ACTIVE_COMMANDS:
                    held = line
                    client.sendall(b"200 PORT command successful.\r\n")
                    continue
                # The PORT goes to the server just before the command
                # that uses it (curl sends TYPE in between).
                if held is not None and word in DATA_COMMANDS:
                    port_line = held
                    held = None
                    if self.target(word, line):
                        port_line = closed_port(port_line)
                    for _ in range(2):
                        swallowed.clear()
                        state["swallow"] += 1
                        server.sendall(port_line)
                        swallowed.wait(60)
                        # A server without EPRT gets the same address as
                        # a PORT, as the client would have sent it.
                        if not (state.get("reply", b"").startswith(b"5") and port_line.startswith(b"EPRT")):
                            break
                        port_line = eprt_as_port(port_line)
                if secs:
                    state["hold"] = secs
                server.sendall(line)
        except OSError:
            pass
        if self.close_lag:
            time.sleep(self.close_lag)
        shut(server, socket.SHUT_WR)


def shut(sock, how=socket.SHUT_RDWR):
    """Shuts a socket's side(s); one already closed is no matter."""
    try:
        sock.shutdown(how)
    except OSError:
        pass


def lines_of(sock):
    """The lines a socket sends, each with its line end, until it closes."""
    buf = b""
    while True:
        data = sock.recv(65536)
        if not data:
            return
        buf += data
        while b"\n" in buf:
            line, buf = buf.split(b"\n", 1)
            yield line + b"\n"


DATA_COMMANDS = (b"STOR", b"STOU", b"APPE", b"RETR", b"LIST", b"NLST", b"MLSD")


def eprt_as_port(line):
    text = line.decode("latin-1").strip()
    d = text[5]
    parts = text[5:].split(d)
    port = int(parts[3])
    return ("PORT %s,%d,%d\r\n" % (parts[2].replace(".", ","), port // 256, port % 256)).encode("latin-1")


def closed_port(line):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()  # nobody listens there any more
    text = line.decode("latin-1").strip()
    if text.upper().startswith("EPRT"):
        d = text[5]
        parts = text[5:].split(d)
        parts[3] = str(port)
        return ("EPRT " + d.join(parts) + "\r\n").encode("latin-1")
    nums = text[5:].split(",")
    nums[4], nums[5] = str(port // 256), str(port % 256)
    return ("PORT " + ",".join(nums) + "\r\n").encode("latin-1")


# ---- child roles

def acceptor(port_file, exe, bind):
    src, dst = bind.split(":", 1)
    subprocess.run(["mount", "--bind", src, dst], check=True)
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    s.listen(32)
    with open(port_file + ".tmp", "w") as f:
        f.write("%d\n" % s.getsockname()[1])
    os.rename(port_file + ".tmp", port_file)
    signal.signal(signal.SIGCHLD, signal.SIG_IGN)  # no zombies
    while True:
        c, _ = s.accept()
        subprocess.Popen([exe, "-l"], stdin=c, stdout=c, stderr=subprocess.DEVNULL, close_fds=True)
        c.close()


def twisted_child(port_file, user):
    from twisted.cred.checkers import InMemoryUsernamePasswordDatabaseDontUse
    from twisted.cred.portal import Portal
    from twisted.internet import reactor
    from twisted.protocols.ftp import BaseFTPRealm, FTPFactory
    from twisted.python.filepath import FilePath

    name, password, home = user.split(":", 2)

    class Realm(BaseFTPRealm):
        def getHomeDirectory(self, avatarId):
            return FilePath(home)

    checker = InMemoryUsernamePasswordDatabaseDontUse()
    checker.addUser(name, password)
    checker.addUser(name.encode(), password.encode())
    factory = FTPFactory(Portal(Realm(home), [checker]))
    port = reactor.listenTCP(0, factory, interface="127.0.0.1")
    with open(port_file + ".tmp", "w") as f:
        f.write("%d\n" % port.getHost().port)
    os.rename(port_file + ".tmp", port_file)
    reactor.run()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kind", default="")
    ap.add_argument("--setting", action="append", default=[])
    ap.add_argument("--tools", default=os.environ.get("DISHORA_REALFTP_DIR", ""))
    ap.add_argument("--tmpfs", default="")
    ap.add_argument("--break-store", default="")
    ap.add_argument("--mode", default="", choices=["", "passive", "active"])
    ap.add_argument("--refuse", action="append", default=[])
    ap.add_argument("--hold-reply", action="append", default=[])
    ap.add_argument("--late", action="append", default=[])
    ap.add_argument("--close", action="append", default=[])
    ap.add_argument("--command-log", default="")
    ap.add_argument("--vanish", default="")
    ap.add_argument("--close-lag", type=float, default=0.0)
    ap.add_argument("--user", action="append", default=[])
    ap.add_argument("--acceptor", default="")
    ap.add_argument("--acceptor-exe", default="")
    ap.add_argument("--acceptor-bind", default="")
    ap.add_argument("--twisted-child", default="")
    a, _ = ap.parse_known_args()
    # FtpServer ends the launcher with SIGTERM where closing its input was
    # not enough: the servers and the tmpfs are cleared all the same.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    if a.acceptor:
        acceptor(a.acceptor, a.acceptor_exe, a.acceptor_bind)
        return
    if a.twisted_child:
        twisted_child(a.twisted_child, a.user[0])
        return

    # A session of its own: a test ended by its runner's timeout (the whole
    # process group killed) still leaves the launcher to see its input close
    # and clear the servers and the tmpfs.
    try:
        os.setsid()
    except OSError:
        pass
    private = tempfile.mkdtemp(prefix="realftp-")
    mounted = ""
    launch = None
    try:
        if a.tmpfs:
            path, size = a.tmpfs.rsplit(":", 1)
            r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%s,mode=0755" % size, "tmpfs", path],
                               capture_output=True)
            if r.returncode != 0:
                print("SKIP cannot mount a tmpfs here: " + (r.stderr or r.stdout).decode("utf-8", "replace")
                      .strip(), flush=True)
                return
            mounted = path
        launch = Launch(a, private)
        os.makedirs(launch.home, exist_ok=True)
        port = launch.start()
        if a.break_store and a.mode == "passive" and a.kind != "vsftpd":
            raise Failure("only vsftpd's accept time-out can be set for a passive store without data")
        if a.mode or a.break_store or a.refuse or a.command_log or a.hold_reply or a.vanish or a.close_lag \
                or a.late or a.close:
            port = Proxy(port, a.mode or "active", a.break_store, a.refuse, a.command_log, a.hold_reply,
                         a.vanish, a.close_lag, a.close, a.late).port
        print("PORT %d" % port, flush=True)
        while sys.stdin.buffer.read(1024):
            pass
    except Failure as e:
        print("FAIL %s" % e, flush=True)
    finally:
        signal.signal(signal.SIGTERM, signal.SIG_IGN)  # the clearing is not cut short
        if launch is not None:
            launch.stop()
        if mounted:
            subprocess.run(["umount", "--lazy", mounted])
        # Where the test has ended, nobody reads the log any more.
        try:
            if launch is not None:
                sys.stderr.write(launch.log_tail() + "\n")
                sys.stderr.flush()
        except OSError:
            pass
        shutil.rmtree(private, ignore_errors=True)


if __name__ == "__main__":
    main()
