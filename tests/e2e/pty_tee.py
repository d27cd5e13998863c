# pty_tee.py NAME_FILE OUT: makes a pseudo-terminal, writes the path of its terminal end to
# NAME_FILE and copies whatever is written there to OUT as it comes, until killed. A program
# that buffers a file in blocks writes a terminal line by line, so what it logs can be
# followed while it runs.
import os
import sys
import tty

master, terminal = os.openpty()
tty.setraw(terminal)  # no echo, and no carriage returns added
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(os.ttyname(terminal) + "\n")
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
with open(sys.argv[2], "ab", buffering=0) as out:
    while True:
        data = os.read(master, 65536)
        if not data:
            break
        out.write(data)
