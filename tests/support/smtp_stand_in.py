"""An SMTP server on loopback for the mail tests, on Debian's aiosmtpd.

Started by SmtpStandIn. It prints one JSON object per line on stdout: first
{"event": "ready", "port": N}, then one as each connection opens and closes,
and one per AUTH attempt, MAIL command, message taken (the message as
Python's e-mail parser reads it) and QUIT, in the order they happen. The
password is never printed. A stalling server never answers a recipient, the
end of the message it took, or the QUIT; a dropping one takes the message and
drops the connection without answering it.
"""

import argparse
import asyncio
import base64
import email
import email.header
import email.policy
import email.utils
import json
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult


def emit(event):
    sys.stdout.write(json.dumps(event) + "\n")
    sys.stdout.flush()


def over_tls(server):
    return server.transport is not None and server.transport.get_extra_info("ssl_object") is not None


def describe(envelope, server):
    raw = envelope.original_content
    message = email.message_from_bytes(raw, policy=email.policy.default)
    head = raw.split(b"\r\n\r\n", 1)[0].decode("utf-8", "replace")
#The display name is decoded by the RFC 2047 decoder itself : the default
#policy's address parser puts a blank between adjacent encoded words.
    name, address = email.utils.parseaddr(email.message_from_bytes(raw)["From"] or "")
    name = str(email.header.make_header(email.header.decode_header(name)))
    parts = []
    for part in message.walk():
        entry = {
    "type" : part.get_content_type(), "multipart" : part.is_multipart()}
        if not part.is_multipart():
            payload = part.get_payload(decode=True) or b""
            entry.update({
                "filename": part.get_filename() or "",
                "disposition": part.get_content_disposition() or "",
                "charset": part.get_content_charset() or "",
                "encoding": part.get("Content-Transfer-Encoding", ""),
                "bytes": base64.b64encode(payload).decode("ascii"),
            })
        parts.append(entry)
    return {
        "event": "message",
        "mail_from": envelope.mail_from,
        "rcpt_tos": list(envelope.rcpt_tos),
        "headers": [[name, str(value)] for name, value in message.items()],
        "raw_headers": head.split("\r\n"),
        "from_name": name,
        "from_address": address,
        "tls": over_tls(server),
        "parts": parts,
    }


class Handler:
    def __init__(self, refused, data_delay, stall):
        self.refused = refused.lower()
        self.data_delay = data_delay
        self.stall = stall

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        emit({"event": "mail", "address": address})
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.stall == "rcpt":
            await asyncio.Event().wait()
        if address.lower() == self.refused:
            return "550 5.1.1 Recipient refused"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        await asyncio.sleep(self.data_delay)
        emit(describe(envelope, server))
        if self.stall == "drop":
            server.transport.abort()
        if self.stall in ("data", "drop"):
            await asyncio.Event().wait()
        return "250 Message accepted"

    async def handle_QUIT(self, server, session, envelope):
        if self.stall == "quit":
            await asyncio.Event().wait()
        return "221 Bye"


class RecordedSMTP(SMTP):
    """Says when a connection opens (not again when STARTTLS wraps it), when a
    QUIT arrives and when it closes.

    The QUIT is told as its line arrives: a client that closes right after it
    ends the session before the server has read it, yet it was said.
    """

    def data_received(self, data):
        self._stand_in_lines = getattr(self, "_stand_in_lines", b"") + data
        while b"\r\n" in self._stand_in_lines:
            line, self._stand_in_lines = self._stand_in_lines.split(b"\r\n", 1)
            command = line.strip().upper()
            if getattr(self, "_stand_in_in_data", False):
                self._stand_in_in_data = line != b"."
            elif command == b"DATA":
                self._stand_in_in_data = True
            elif command == b"QUIT":
                emit({"event": "quit"})
        super().data_received(data)

    # Names of their own: the stream protocol beneath has a "_closed" of its own.
    def connection_made(self, transport):
        if not getattr(self, "_stand_in_opened", False):
            self._stand_in_opened = True
            emit({"event": "connected"})
        super().connection_made(transport)

    def connection_lost(self, error):
        super().connection_lost(error)
        if not getattr(self, "_stand_in_closed", False):
            self._stand_in_closed = True
            emit({"event": "closed"})


def authenticator(user, password):
    def check(server, session, envelope, mechanism, auth_data):
        login = auth_data.login.decode("utf-8", "replace")
        success = auth_data.login == user.encode() and auth_data.password == password.encode()
        emit({"event": "auth", "login": login, "mechanism": mechanism, "success": success,
              "tls": over_tls(server)})
        return AuthResult(success=success, handled=False)
    return check


async def serve(arguments):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(arguments.cert, arguments.key)
    handler = Handler(arguments.refuse, arguments.data_delay_ms / 1000.0, arguments.stall)
    check = authenticator(arguments.user, arguments.password)
    mode = arguments.mode

    def factory():
        if mode == "starttls":
            return RecordedSMTP(handler, tls_context=context, require_starttls=True,
                        auth_require_tls=True, authenticator=check, auth_required=True)
        if mode == "implicit":
            return RecordedSMTP(handler, authenticator=check, auth_required=True,
                                auth_require_tls=False)
        return RecordedSMTP(handler, authenticator=check, auth_required=True,
                            auth_require_tls=False)

    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        factory, host="127.0.0.1", port=0, ssl=context if mode == "implicit" else None)
    emit({"event": "ready", "port": server.sockets[0].getsockname()[1]})
    async with server:
        await server.serve_forever()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", choices=["starttls", "implicit", "plain"], required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--refuse", default="")
    parser.add_argument("--data-delay-ms", type=int, default=0)
    parser.add_argument("--stall", choices=["none", "rcpt", "data", "drop", "quit"], default="none")
    asyncio.run(serve(parser.parse_args()))


if __name__ == "__main__":
    main()
