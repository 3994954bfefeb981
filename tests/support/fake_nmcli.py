#!/usr/bin/python3
"""A stand-in for nmcli, for tests of the dial-up dialog.

Its connections live in $FAKE_NMCLI_DIR/connections, one a line: name|uuid|type|user|password.
Every call is appended to $FAKE_NMCLI_DIR/calls.log as its arguments joined by a blank; a call
with a password file also logs "file <mode> <content>". "connection up" succeeds when the file's
password is the stored one. While $FAKE_NMCLI_DIR/down exists ("<exit code> <message>"), every
call fails as nmcli does without a running NetworkManager: the message on stderr, that exit code.
While $FAKE_NMCLI_DIR/up-fails exists (same form), "connection up" alone fails that way.
While $FAKE_NMCLI_DIR/hold exists, "connection up" waits (a dial in progress).
"""
import os
import stat
import sys
import time

folder = os.environ["FAKE_NMCLI_DIR"]
args = sys.argv[1:]
log = open(os.path.join(folder, "calls.log"), "a")
log.write(" ".join(args) + "\n")
down = os.path.join(folder, "down")
if os.path.exists(down):
    code, message = open(down, encoding="utf-8").read().strip().split(" ", 1)
    print(message, file=sys.stderr)
    sys.exit(int(code))
path = os.path.join(folder, "connections")
conns = [l.rstrip("\n").split("|") for l in open(path, encoding="utf-8") if l.strip()]


def find(uuid):
    for c in conns:
        if c[1] == uuid:
            return c
    print("Error: unknown connection '%s'." % uuid, file=sys.stderr)
    sys.exit(10)


if args[:5] == ["-t", "-f", "NAME,UUID,TYPE", "connection", "show"]:
    for c in conns:
        print("%s:%s:%s" % (c[0].replace("\\", "\\\\").replace(":", "\\:"), c[1], c[2]))
elif args[:3] == ["-s", "-t", "-f"] and args[4:6] == ["connection", "show"]:
    c = find(args[7])
    fields = args[3].split(",")
    print("%s:%s" % (fields[0], c[3] or "--"))
    print("%s:%s" % (fields[1], c[4] or "--"))
elif args[:3] == ["connection", "modify", "uuid"]:
    c = find(args[3])
    c[3] = args[5]
    with open(path, "w", encoding="utf-8") as f:
        for c in conns:
            f.write("|".join(c) + "\n")
elif args[:3] == ["connection", "up", "uuid"] and args[4] == "passwd-file":
    c = find(args[3])
    mode = stat.S_IMODE(os.stat(args[5]).st_mode)
    content = open(args[5], encoding="utf-8").read()
    log.write("file %o %s user=%s\n" % (mode, content.strip(), c[3]))
    log.flush()
    while os.path.exists(os.path.join(folder, "hold")):
        time.sleep(0.05)
    up_fails = os.path.join(folder, "up-fails")
    if os.path.exists(up_fails):
        code, message = open(up_fails, encoding="utf-8").read().strip().split(" ", 1)
        print(message, file=sys.stderr)
        sys.exit(int(code))
    if content.strip() == "%s.password:%s" % (c[2], c[4]):
        print("Connection successfully activated (D-Bus active path: /org/freedesktop/NetworkManager/ActiveConnection/7)")
    else:
        print("Error: Connection activation failed: Secrets were required, but not provided.", file=sys.stderr)
        sys.exit(4)
else:
    print("Error: unexpected arguments", file=sys.stderr)
    sys.exit(2)
