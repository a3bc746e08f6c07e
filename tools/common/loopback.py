"""What the loopback stand-ins (the download site and the player service) and their tests share.

A stand-in prints its address and, when asked, writes it to a file so that whoever started it
knows when it is ready; it serves until it gets SIGTERM.
"""
import pathlib
import signal
import subprocess
import time


def serve(server, ready, suffix=""):
    """Serves `server` on 127.0.0.1 until SIGTERM, after announcing its address."""
    address = f"http://127.0.0.1:{server.server_address[1]}{suffix}"
    signal.signal(signal.SIGTERM, lambda *_: (_ for _ in ()).throw(KeyboardInterrupt()))
    print(address, flush=True)
    if ready:
        pathlib.Path(ready).write_text(address)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    server.server_close()


def start(command, ready):
    """Starts a stand-in with `--ready READY` added and waits (up to 60 s) for its address.

    Returns the process and the address; the caller terminates the process."""
    process = subprocess.Popen(list(command) + ["--ready", str(ready)], stdout=subprocess.DEVNULL)
    ready = pathlib.Path(ready)
    for _ in range(600):
        if ready.exists() and ready.read_text():
            break
        time.sleep(0.1)
    return process, ready.read_text() if ready.exists() else ""
