#!/usr/bin/python3
"""Mail-server peers on loopback for the connection tests.

Usage: smtp_peer.py MODE
  aiosmtpd    a real aiosmtpd server
  no-ehlo     a real aiosmtpd server that refuses EHLO (the client must fall back to HELO)
  greeting554 greets with 554 and closes
  silent      accepts connections and never says a word
  closed      a port that nobody listens on

The first line written is "PORT <n>"; after it, one line per connection ("CONNECT") and per
command the server received ("EHLO <name>", "HELO <name>", "AUTH ...", "QUIT").
"""
import asyncio
import socket
import sys


def say(line):
    print(line, flush=True)


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


async def run_aiosmtpd(refuse_ehlo):
    from aiosmtpd.handlers import Sink
    from aiosmtpd.smtp import SMTP

    class RecordingSMTP(SMTP):
        def connection_made(self, transport):
            say("CONNECT")
            super().connection_made(transport)

        async def smtp_EHLO(self, arg):
            say("EHLO " + (arg or ""))
            if refuse_ehlo:
                await self.push("502 5.5.2 Command not recognized")
                return
            await super().smtp_EHLO(arg)

        async def smtp_HELO(self, arg):
            say("HELO " + (arg or ""))
            await super().smtp_HELO(arg)

        async def smtp_AUTH(self, arg):
            say("AUTH " + (arg or ""))
            await super().smtp_AUTH(arg)

        async def smtp_QUIT(self, arg):
            say("QUIT")
            await super().smtp_QUIT(arg)

    loop = asyncio.get_running_loop()
    server = await loop.create_server(lambda: RecordingSMTP(Sink(), hostname="peer.test"), "127.0.0.1", 0)
    say("PORT %d" % server.sockets[0].getsockname()[1])
    await asyncio.Event().wait()


async def run_raw(greeting):
    async def client(reader, writer):
        say("CONNECT")
        if greeting:
            writer.write(greeting)
            await writer.drain()
            writer.close()
            return
        await reader.read()  # silent: wait until the client gives up

    server = await asyncio.start_server(client, "127.0.0.1", 0)
    say("PORT %d" % server.sockets[0].getsockname()[1])
    await asyncio.Event().wait()


def main():
    mode = sys.argv[1]
    if mode == "closed":
        say("PORT %d" % free_port())
        sys.stdin.read()
    elif mode in ("aiosmtpd", "no-ehlo"):
        asyncio.run(run_aiosmtpd(mode == "no-ehlo"))
    elif mode == "greeting554":
        asyncio.run(run_raw(b"554 5.3.2 No service here\r\n"))
    elif mode == "silent":
        asyncio.run(run_raw(None))
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
