#!/usr/bin/python3
"""A Class 2 fax modem on a pseudo-terminal, for tests of the fax sender.

Usage: fax_modem.py LOG [ANSWER...]
Prints the terminal's device name on its first output line, then answers the AT commands of
efax. Each dial takes the next ANSWER: "ok" (a fax machine answers and takes the pages), "busy",
"noanswer"; once they are used up every call is answered. LOG gets one line per event:
"DIAL <dial string>", "PAGE <bytes>" per page of image data, "HANGUP" at each ATH.
It ends when stdin closes.
"""
import os
import pty
import select
import sys
import time

DLE, ETX, DC2, XON, XOFF = 0x10, 0x03, 0x12, 0x11, 0x13


def main():
    log = open(sys.argv[1], "a", buffering=1)
    answers = list(sys.argv[2:])
    master, slave = pty.openpty()  # the slave stays open here, so efax may come and go
    print(os.ttyname(slave), flush=True)
    buf = b""
    data = False
    answer = "ok"

    def say(*lines):
        os.write(master, b"".join(b"\r\n" + l + b"\r\n" for l in lines))

    while True:
        ready, _, _ = select.select([master, sys.stdin], [], [], 60)
        if sys.stdin in ready:
            if not sys.stdin.buffer.read1(1):
                break
        if master not in ready:
            continue
        try:
            buf += os.read(master, 65536)
        except OSError:
            continue
        while True:
            if data:
                # Image data ends at an unescaped DLE ETX.
                i, end = 0, -1
                while i < len(buf) - 1:
                    if buf[i] == DLE:
                        if buf[i + 1] == ETX:
                            end = i
                            break
                        i += 2
                        continue
                    i += 1
                if end < 0:
                    break
                log.write("PAGE %d\n" % end)
                buf = buf[end + 2:]
                data = False
                say(b"OK")
                continue
            if b"\r" not in buf:
                break
            line, buf = buf.split(b"\r", 1)
            line = line.strip().upper()
            if not line:
                continue
            if line.startswith(b"ATD"):
                log.write("DIAL %s\n" % line[3:].decode("ascii", "replace"))
                answer = answers.pop(0) if answers else "ok"
                if answer == "busy":
                    say(b"BUSY")
                elif answer == "noanswer":
                    say(b"NO ANSWER")
                else:
                    say(b"+FCON", b"+FDIS:1,5,0,2,0,0,0,0", b"OK")
            elif line.startswith(b"AT+FDT"):
                say(b"+FDCS:1,3,0,2,0,0,0,0", b"CONNECT")
                # efax measures the page's time in whole seconds: hold it back (XOFF) for one.
                os.write(master, bytes([DC2, XOFF]))
                time.sleep(1.05)
                os.write(master, bytes([XON]))
                data = True
            elif line.startswith(b"AT+FET=2"):
                # The last page: the far end confirms it and the call ends.
                say(b"+FPTS:1", b"+FHNG:0", b"OK")
            elif line.startswith(b"AT+FET"):
                say(b"+FPTS:1", b"OK")
            elif line.startswith(b"ATH"):
                log.write("HANGUP\n")
                say(b"OK")
            elif line.startswith(b"AT+FCLASS=?"):
                say(b"0,1,2", b"OK")
            else:
                say(b"OK")


if __name__ == "__main__":
    main()
