#!/usr/bin/python3
"""Mail-server peers on loopback for the connection tests.

Usage: smtp_peer.py MODE [options]
  aiosmtpd    a real aiosmtpd server
  mailbox     a real aiosmtpd server with a LOGIN authenticator that stores every message it
              accepts into the folder given by --folder: NNN.eml (the message as received) and
              NNN.json (envelope, login, raw header lines and the decoded parts, see store())
              options: --user, --password (the only login accepted; any other gets 535),
                       --delay SECONDS (wait that long before answering the end of each message),
                       --tls starttls|implicit (offer STARTTLS, or speak TLS from the first byte)
                       with a self-signed certificate for 127.0.0.1 made into the folder as
                       peer-cert.pem, --port N (listen there instead of on a free port),
                       --refuse-rcpt REPLY (answer every RCPT TO with that reply),
                       --refuse-data REPLY (answer the end of every message with that reply
                       and store nothing)
  no-ehlo     a real aiosmtpd server that refuses EHLO (the client must fall back to HELO)
  greeting554 greets with 554 and closes
  scripted    speaks SMTP by hand, so that its replies can carry any bytes: greets with
              --greeting, answers EHLO (offering AUTH LOGIN), MAIL and DATA as a server that
              takes the mail, the login (any user and password) with --auth, RCPT with --rcpt and
              the end of the message with --end (each given as hexadecimal bytes; a success by
              default); a greeting or reply that refuses (4xx, 5xx) closes after it
  silent      accepts connections and never says a word
  closed      a port that nobody listens on

The first line written is "PORT <n>"; after it, one line per connection ("CONNECT") and per
command the server received ("EHLO <name>", "HELO <name>", "AUTH ...", "QUIT"); the mailbox also
writes "LOGIN <mechanism> <user> ok|refused" and "STORED <n>" once a message is on disk, or
"REFUSED RCPT <address>" and "REFUSED DATA" where it refused.
"""
import argparse
import asyncio
import email
import email.policy
import hashlib
import json
import os
import socket
import ssl
import subprocess
import sys


def say(line):
    print(line, flush=True)


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Mailbox:
    """Stores each message and answers its end after the configured delay."""

    def __init__(self, folder, delay, refuse_rcpt=None, refuse_data=None):
        self.folder = folder
        self.delay = delay
        self.refuse_rcpt = refuse_rcpt
        self.refuse_data = refuse_data
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.refuse_rcpt:
            say("REFUSED RCPT " + address)
            return self.refuse_rcpt
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.refuse_data:
            say("REFUSED DATA")
            return self.refuse_data
        session.kelvray_tls = server.transport.get_extra_info("ssl_object") is not None
        self.count += 1
        store(self.folder, self.count, session, envelope)
        say("STORED %d" % self.count)
        if self.delay:
            await asyncio.sleep(self.delay)
        return "250 2.0.0 Message accepted"


def store(folder, number, session, envelope):
    raw = envelope.original_content or envelope.content
    base = os.path.join(folder, "%03d" % number)
    with open(base + ".eml", "wb") as f:
        f.write(raw)
    raw_headers = email.message_from_bytes(raw, policy=email.policy.compat32)
    parsed = email.message_from_bytes(raw, policy=email.policy.default)
    body = None
    attachments = []
    for part in parsed.walk():
        if part.is_multipart():
            continue
        if part.get_filename() is not None:
            data = part.get_payload(decode=True)
            attachments.append({"filename": part.get_filename(),
                                "sha256": hashlib.sha256(data).hexdigest(),
                                "size": len(data)})
        elif body is None:
            body = part.get_content()
    sender = parsed["From"].addresses[0] if parsed["From"] else None
    summary = {
        "mail_from": envelope.mail_from,
        "rcpt_tos": envelope.rcpt_tos,
        "login": getattr(session, "kelvray_login", None),
        "mechanism": getattr(session, "kelvray_mechanism", None),
        "raw_headers": [[k, v] for k, v in raw_headers.items()],
        "from_name": sender.display_name if sender else None,
        "from_address": sender.addr_spec if sender else None,
        "to": str(parsed["To"]),
        "subject": str(parsed["Subject"]),
        "x_priority": parsed["X-Priority"],
        "receipt_to": str(parsed["Disposition-Notification-To"]) if parsed["Disposition-Notification-To"] else None,
        "content_type": parsed.get_content_type(),
        "tls": session.kelvray_tls,
        "body": body,
        "attachments": attachments,
    }
    with open(base + ".json.tmp", "w", encoding="utf-8") as f:
        json.dump(summary, f, ensure_ascii=False)
    os.replace(base + ".json.tmp", base + ".json")


def login_authenticator(user, password):
    from aiosmtpd.smtp import AuthResult

    def authenticate(server, session, envelope, mechanism, auth_data):
        login = auth_data.login.decode("utf-8", "replace")
        ok = auth_data.login == user.encode() and auth_data.password == password.encode()
        session.kelvray_login = login
        session.kelvray_mechanism = mechanism
        say("LOGIN %s %s %s" % (mechanism, login, "ok" if ok else "refused"))
        return AuthResult(success=ok, handled=False)

    return authenticate


def tls_context(folder):
    """A server context with a fresh self-signed certificate for 127.0.0.1."""
    cert = os.path.join(folder, "peer-cert.pem")
    key = os.path.join(folder, "peer-key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-keyout", key, "-out", cert],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    return context


async def run_aiosmtpd(refuse_ehlo, handler=None, authenticator=None, tls=None, context=None, port=0):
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

        async def smtp_STARTTLS(self, arg):
            say("STARTTLS")
            await super().smtp_STARTTLS(arg)

        async def smtp_QUIT(self, arg):
            say("QUIT")
            await super().smtp_QUIT(arg)

    loop = asyncio.get_running_loop()
    options = {"hostname": "peer.test"}
    if authenticator:
        options.update(authenticator=authenticator, auth_require_tls=False)
    if tls == "starttls":
        options.update(tls_context=context)
    server = await loop.create_server(lambda: RecordingSMTP(handler or Sink(), **options), "127.0.0.1", port,
                                      ssl=context if tls == "implicit" else None)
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


async def run_scripted(greeting, auth, rcpt, end):
    async def client(reader, writer):
        say("CONNECT")

        async def reply(line):
            writer.write(line + b"\r\n")
            await writer.drain()
            return line[:1] not in (b"4", b"5")

        try:
            if not await reply(greeting):
                return
            while True:
                command = await reader.readline()
                if not command:
                    return
                word = command[:4].upper().decode("ascii", "replace")
                say(word)
                if word == "EHLO":
                    await reply(b"250-peer.test\r\n250 AUTH LOGIN")
                elif word == "AUTH":
                    # The user and the password, each after a 334, unless the user came along.
                    lines = 1 if len(command.split()) > 2 else 2
                    for _ in range(lines):
                        await reply(b"334 ")
                        await reader.readline()
                    if not await reply(auth):
                        return
                elif word == "RCPT":
                    if not await reply(rcpt):
                        return
                elif word == "DATA":
                    await reply(b"354 go ahead")
                    while (await reader.readline()) not in (b".\r\n", b""):
                        pass
                    if not await reply(end):
                        return
                elif word == "QUIT":
                    await reply(b"221 bye")
                    return
                else:
                    await reply(b"250 OK")
        finally:
            writer.close()

    server = await asyncio.start_server(client, "127.0.0.1", 0)
    say("PORT %d" % server.sockets[0].getsockname()[1])
    await asyncio.Event().wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode")
    parser.add_argument("--folder")
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--delay", type=float, default=0)
    parser.add_argument("--tls", choices=["starttls", "implicit"])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--refuse-rcpt")
    parser.add_argument("--refuse-data")
    parser.add_argument("--greeting", default=b"220 peer.test".hex())
    parser.add_argument("--auth", default=b"235 2.7.0 Authentication successful".hex())
    parser.add_argument("--rcpt", default=b"250 OK".hex())
    parser.add_argument("--end", default=b"250 OK".hex())
    args = parser.parse_args()
    mode = args.mode
    if mode == "mailbox":
        context = tls_context(args.folder) if args.tls else None
        asyncio.run(run_aiosmtpd(False, Mailbox(args.folder, args.delay, args.refuse_rcpt, args.refuse_data),
                                 login_authenticator(args.user, args.password), args.tls, context, args.port))
    elif mode == "closed":
        say("PORT %d" % free_port())
        sys.stdin.read()
    elif mode in ("aiosmtpd", "no-ehlo"):
        asyncio.run(run_aiosmtpd(mode == "no-ehlo"))
    elif mode == "greeting554":
        asyncio.run(run_raw(b"554 5.3.2 No service here\r\n"))
    elif mode == "scripted":
        asyncio.run(run_scripted(bytes.fromhex(args.greeting), bytes.fromhex(args.auth), bytes.fromhex(args.rcpt),
                                 bytes.fromhex(args.end)))
    elif mode == "silent":
        asyncio.run(run_raw(None))
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
