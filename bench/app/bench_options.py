"""The command line of the command benches' scripts: --KEY=VALUE options,
each KEY one of the defaults' keys, and LABEL=BENCH pairs."""
import sys


def parse(argv, defaults, usage):
    """(options, [(label, bench)]); an unknown option or a bare word ends
    the script with the usage."""
    opts = dict(defaults)
    benches = []
    for arg in argv:
        if arg.startswith("--") and "=" in arg:
            key, value = arg[2:].split("=", 1)
            if key not in opts:
                sys.exit("unknown option " + arg)
            opts[key] = value
        elif "=" in arg:
            benches.append(tuple(arg.split("=", 1)))
        else:
            sys.exit(usage)
    return opts, benches
