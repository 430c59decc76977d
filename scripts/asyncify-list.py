#!/usr/bin/env python3
"""Writes the page's Asyncify list, the functions that may be on the stack while it sleeps,
from a first link of the module with its names kept: those that call a sleep or a listed
function directly or through the exception glue's wrapper of a direct call. Calls through a
pointer are not followed: HOPS names the functions whose pointer calls may reach a sleep.
    scripts/asyncify-list.py WASM_DIS SCAN.wasm SLEEPS HOPS OUT
SLEEPS: the sleeping imports, comma-separated. HOPS: a name pattern a line (`*` any text, `#` a
comment). OUT: an entry a line; OUT.why: each function and the call that listed it. Fails on a
hop without a pointer call, or a sleep nothing calls."""
import re
import subprocess
import sys


def unescape(name):
    return re.sub(r'\\([0-9a-f]{2})', lambda m: chr(int(m.group(1), 16)), name)


def read_module(wasm_dis, wasm):
    """The functions, the calls of each, which of them call through a pointer, and the table."""
    text = subprocess.run([wasm_dis, wasm], check=True, capture_output=True, text=True).stdout
    lines = text.split('\n')
    functions, imports, table = set(), set(), {}
    calls, pointer = {}, set()
    wrappers, wrapped_pointers = {}, {}  # a wrapper's direct callees; its callers' pointer calls
    current = None
    invoke = re.compile(r'(legalfunc\$|legalimport\$)?invoke_[a-z]+$')
    for i, line in enumerate(lines):
        if line.startswith(' (import '):
            m = re.search(r"\(func \$([^\s)]+)", line)
            if m:
                imports.add(m.group(1))
            continue
        if line.startswith(' (func '):
            current = line.split(' ')[2][1:]
            functions.add(current)
            calls.setdefault(current, set())
            continue
        if line.startswith(' (elem '):
            m = re.match(r' \(elem \(i32\.const (\d+)\) (.*)\)$', line)
            for k, name in enumerate(m.group(2).split(' ')):
                table[int(m.group(1)) + k] = name[1:]
            continue
        if current is None:
            continue
        if '(call_indirect ' in line:
            pointer.add(current)
            continue
        m = re.match(r'\s*\(call \$(\S+?)\)?$', line)
        if not m:
            continue
        callee = m.group(1)
        if not invoke.match(callee):
            calls[current].add(callee)
            continue
        # The exception glue's wrapper: a direct call when the index is a constant. A wrapper
        # of the module's own (legalfunc$) is then on the stack too, but only on the way to
        # that call: it is listed when one of its calls is, and the others' callers are not.
        index = re.match(r'\s*\(i32\.const (\d+)\)$', lines[i + 1])
        if index and int(index.group(1)) in table:
            target = table[int(index.group(1))]
            calls[current].add(target)
            if callee not in imports:
                wrappers.setdefault(callee, set()).add(target)
        else:
            pointer.add(current)
            if callee not in imports:
                wrapped_pointers.setdefault(callee, set()).add(current)
    return functions, imports, calls, pointer, (wrappers, wrapped_pointers)


def name_pattern(name):
    """The name as a list entry: the characters the lists cannot carry (emcc reads a dot as a
    space, the list is split at commas outside brackets) become `*`."""
    return re.sub(r'\*+', '*', re.sub(r'[(),<>\[\]{}.#?]', '*', name))


def escaped(name):
    """A name as binaryen keeps it inside: what is not a character of a text-format name
    becomes \\hh."""
    keep = set('!#$%&\'*+-./:<=>?@^_`|~')
    return ''.join(c if c.isascii() and (c.isalnum() or c in keep) else '\\%02x' % ord(c)
                   for c in name)


def matched_as_binaryen_does(functions, entries):
    """The functions each entry gets, as binaryen matches them: a name without `*` exactly;
    else the first pattern (in its sorted order) that matches. Entries that never come first
    are left out: binaryen would warn of them as matching nothing."""
    exact = {escaped(e): e for e in entries if '*' not in e}
    patterns = sorted((escaped(e), e) for e in entries if '*' in e)
    compiled = [(re.compile('.*'.join(map(re.escape, p.split('*'))) + '$', re.S), e)
                for p, e in patterns]
    got = {}
    for f in functions:
        if f in exact:
            got.setdefault(exact[f], []).append(f)
            continue
        for wildcard, e in compiled:
            if wildcard.match(f):
                got.setdefault(e, []).append(f)
                break
    return got


def main():
    wasm_dis, wasm, sleeps, hops_file, out = sys.argv[1:6]
    functions, imports, calls, pointer, wrappers = read_module(wasm_dis, wasm)
    readable = {f: unescape(f) for f in functions}
    sleeps = sleeps.split(',')
    missing = [s for s in sleeps if s not in imports]
    if missing:
        sys.exit(f'asyncify-list: no import {", ".join(missing)} in {wasm}')
    callers = {}
    for caller, callees in calls.items():
        for callee in callees:
            callers.setdefault(callee, set()).add(caller)
    uncalled = [s for s in sleeps if s not in callers]
    if uncalled:
        sys.exit(f'asyncify-list: nothing calls {", ".join(uncalled)} in {wasm}')
    why = {s: 'sleeps' for s in sleeps}
    for line in open(hops_file):
        pattern = line.split('#')[0].strip()
        if not pattern:
            continue
        wildcard = re.compile('.*'.join(map(re.escape, pattern.split('*'))) + '$')
        matched = [f for f in functions if wildcard.match(readable[f])]
        hops = [f for f in matched if f in pointer]
        if not hops:
            sys.exit(f'asyncify-list: "{pattern}" names no function that calls through a pointer '
                     f'({len(matched)} of that name; inlined into its caller?): correct the list')
        for f in hops:
            why.setdefault(f, 'a call through a pointer')
    todo = list(why)
    while todo:
        f = todo.pop()
        for caller in callers.get(f, ()):
            if caller not in why:
                why[caller] = f
                todo.append(caller)
    # A wrapper is listed when a call it makes for a listed function may sleep: a direct call
    # of a listed function, or a call through a pointer from a listed one.
    direct, pointers = wrappers
    for wrapper in set(direct) | set(pointers):
        through = direct.get(wrapper, set()) | pointers.get(wrapper, set())
        listed_through = sorted(f for f in through if f in why)
        if listed_through:
            why[wrapper] = listed_through[0]
    listed = sorted(f for f in why if f in functions)
    entries = matched_as_binaryen_does(functions, {name_pattern(readable[f]) for f in listed})
    extra = sorted(set(f for fs in entries.values() for f in fs) - set(listed))
    with open(out, 'w') as f:
        f.write(''.join(p + '\n' for p in sorted(entries)))
    with open(out + '.why', 'w') as f:
        for name in listed:
            reason = why[name]
            f.write(f'{readable[name]}\n    <- {readable.get(reason, reason)}\n')
        for name in extra:
            f.write(f'{readable[name]}\n    <- a pattern of another\n')


main()
