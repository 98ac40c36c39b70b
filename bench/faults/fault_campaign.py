#!/usr/bin/env python3
"""The fault campaign: outside input and broken outputs thrown at the real programs.

    python3 bench/faults/fault_campaign.py build/dev [--jobs N]

Each fault is one run of gravok-sim (the dev build: ASan and UBSan make any undefined behaviour
a failed run) with a time limit, in a fresh folder:

  - hostile stored values: a store with a right checksum whose one number is an edge of the int
    range, past its rule's range, or of the wrong type; the whole game plays to its end (a battle won or lost, the result saved, back to the title);
  - damaged files: each layout, sheet and text table of the screens the whole game passes, cut in
    half in a copy of the pack; the whole game plays to its end;
  - recordings: folders, FIFOs, endless zeros, frames far in the future, a cut line;
  - outputs: a battle log on a full disk, a profile none of whose commits can land;
  - the store's own file: single bits flipped in a played profile, a folder or a FIFO in its place.

A fault is survived when the run ends by itself in time (no hang), without a signal or a
sanitizer's report, with the status the fault calls for and one clear line where one is due.
A stored value is lost when a run leaves a store that does not load, or one whose stage or coins
went below what the run started from. It prints one line per kind and the totals; it fails when
anything was not survived or lost.
"""
import concurrent.futures
import os
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import zlib

INT_MIN, INT_MAX = -2**31, 2**31 - 1
TIME_LIMIT = 240


def store_bytes(entries):
    """The store's file format, version 1: entries sorted by key, a CRC-32 at the end."""
    body = b''
    for key in sorted(entries):
        value = entries[key]
        k = key.encode()
        if isinstance(value, bool):
            body += struct.pack('<BH', 2, len(k)) + k + struct.pack('<B', int(value))
        elif isinstance(value, int):
            body += struct.pack('<BH', 1, len(k)) + k + struct.pack('<i', value)
        elif isinstance(value, float):
            body += struct.pack('<BH', 3, len(k)) + k + struct.pack('<f', value)
        else:
            v = value.encode()
            body += struct.pack('<BH', 4, len(k)) + k + struct.pack('<I', len(v)) + v
    head = b'GKVS' + struct.pack('<HHII', 1, 0, len(entries), len(body))
    data = head + body
    return data + struct.pack('<I', zlib.crc32(data) & 0xffffffff)


def store_values(path):
    """The integers of a store file, or None when it does not load (the checks the game makes)."""
    try:
        data = open(path, 'rb').read()
    except OSError:
        return None
    if len(data) < 20 or data[:4] != b'GKVS' or zlib.crc32(data[:-4]) & 0xffffffff != struct.unpack('<I', data[-4:])[0]:
        return None
    count, length = struct.unpack('<II', data[8:16])
    at, values = 16, {}
    for _ in range(count):
        kind, klen = struct.unpack('<BH', data[at:at + 3])
        key = data[at + 3:at + 3 + klen].decode()
        at += 3 + klen
        if kind == 1:
            values[key] = struct.unpack('<i', data[at:at + 4])[0]
            at += 4
        elif kind == 2:
            at += 1
        elif kind == 3:
            at += 4
        else:
            n = struct.unpack('<I', data[at:at + 4])[0]
            at += 4 + n
    return values


class Run:
    def __init__(self, kind, name, args, expect, says=None, store=None, pack=None, setup=None, check_store=False):
        self.kind, self.name, self.args, self.expect, self.says = kind, name, args, expect, says
        self.store, self.pack, self.setup, self.check_store = store, pack, setup, check_store


def play(build, run):
    """One fault: (kind, name, survived, lost, why)."""
    sim = os.path.join(build, 'apps', 'gravok-sim')
    folder = tempfile.mkdtemp(prefix='gravok-fault-')
    try:
        writable = os.path.join(folder, 'profile')
        os.makedirs(writable)
        before = None
        if run.store is not None:
            with open(os.path.join(writable, 'store.kv'), 'wb') as f:
                f.write(store_bytes(run.store))
            before = store_values(os.path.join(writable, 'store.kv'))
        args = [sim, '--writable', writable] + run.args
        if run.pack:
            pack = os.path.join(folder, 'pack')
            shutil.copytree(os.path.join(build, 'assets'), pack)
            target = os.path.join(pack, run.pack)
            size = os.path.getsize(target)
            with open(target, 'r+b') as f:
                f.truncate(size // 2)
            args += ['--assets', pack]
        if run.setup:
            args = [a.replace('{dir}', folder) for a in args]
            run.setup(folder)
        env = dict(os.environ, UBSAN_OPTIONS='halt_on_error=1:abort_on_error=1:print_stacktrace=1')
        try:
            done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIME_LIMIT, env=env)
        except subprocess.TimeoutExpired:
            return run.kind, run.name, False, False, 'hung'
        err = done.stderr.decode(errors='replace')
        out = done.stdout.decode(errors='replace')
        why = ''
        if done.returncode < 0 or done.returncode >= 128:
            why = 'signal or abort, status %d' % done.returncode
        elif 'runtime error:' in err or 'AddressSanitizer' in err or 'LeakSanitizer' in err:
            why = 'sanitizer report'
        elif done.returncode not in run.expect:
            why = 'status %d, wanted %s' % (done.returncode, run.expect)
        elif run.says and run.says not in err + out:
            why = 'did not say "%s"' % run.says
        lost = False
        if run.check_store and store_values(os.path.join(writable, 'store.kv')) is None:
            lost, why = True, why or 'the store does not load afterwards'
        if before is not None:
            after = store_values(os.path.join(writable, 'store.kv'))
            if after is None:
                lost, why = True, why or 'the store does not load afterwards'
            else:
                # A valid stage or balance the run started from never goes down in a run that
                # buys nothing (a hostile one reads as the nearest valid value and may). A profile
                # read as stage 1 or 2 plays the tutorial, which buys with the player's coins.
                for key, low, high in (('Stage', 1, 9999), ('Coin', 0, INT_MAX)):
                    start = before.get(key)
                    # The rules wipe both currencies of a profile holding more than a million
                    # crystals (no one can have earned them): that is no loss.
                    if key == 'Coin' and isinstance(before.get('Crystal'), int) and before['Crystal'] > 1000000:
                        continue
                    stage = before.get('Stage')
                    if key == 'Coin' and not (isinstance(stage, int) and not isinstance(stage, bool) and 3 <= stage <= 9999):
                        continue
                    if isinstance(start, int) and low <= start <= high and after.get(key, start) < start:
                        lost, why = True, why or '%s went from %d to %d' % (key, start, after.get(key))
        return run.kind, run.name, not why, lost, why
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def faults(build):
    runs = []
    played = {'Stage': 7, 'Coin': 12345, 'Crystal': 77, 'Grenade': 3, 'Achieve_StagePass': 7, 'TutorialStep': 47,
              'Strength': 5}
    edges = [INT_MIN, -1, 0, 10000, 1000001, INT_MAX]
    keys = ['Stage', 'Coin', 'Crystal', 'Grenade', 'TutorialStep', 'WeaponNewID', 'SkillNewID', 'JewelNewID',
            'Strength', 'HP', 'Critical', 'MP', 'Ice_Bullet', 'Gatling_Gun', 'Jewel_Mana_lv2', 'Achieve_StagePass',
            'Achieve_AllSkill', 'Achieve_MonsterKiller_LV', 'OfferRequests12', 'JoystickPositionX']
    for key in keys:
        for value in edges:
            store = dict(played)
            store[key] = value
            runs.append(Run('hostile stored values', '%s=%d' % (key, value), ['--seed', '5'], (0, 1), store=store))
        for wrong in ('text', True, 2.5):
            store = dict(played)
            store[key] = wrong
            runs.append(Run('hostile stored values', '%s=%r' % (key, wrong), ['--seed', '5'], (0, 1), store=store))
    for text_key in ('HeroEquipSkills', 'HeroEquipWeapon', '7HandGun_3Jewel'):
        for text in ('', '-', ',,,,', '99,99', '\x00\xff', '1,' * 400):
            store = dict(played)
            store[text_key] = text
            runs.append(Run('hostile stored values', '%s=%r' % (text_key, text[:8]), ['--seed', '5'], (0, 1), store=store))

    # The store's own file: single bits flipped in a played profile (the checksum catches them; the
    # damaged file is moved aside), and a folder or a FIFO where the file belongs.
    played_bytes = store_bytes(played)
    for bit in range(0, len(played_bytes) * 8, 7):
        flipped = bytearray(played_bytes)
        flipped[bit // 8] ^= 1 << (bit % 8)

        def plant(folder, data=bytes(flipped)):
            with open(os.path.join(folder, 'profile', 'store.kv'), 'wb') as f:
                f.write(data)
        runs.append(Run('store file faults', 'bit %d flipped' % bit, ['--seed', '5'], (0, 1), setup=plant, check_store=True))
    runs.append(Run('store file faults', 'a folder in its place', ['--seed', '5'], (0, 1),
                    setup=lambda d: os.makedirs(os.path.join(d, 'profile', 'store.kv'))))
    runs.append(Run('store file faults', 'a FIFO in its place', ['--seed', '5'], (0, 1),
                    setup=lambda d: os.mkfifo(os.path.join(d, 'profile', 'store.kv')), check_store=True))

    screens = ['MainMenu/MainMenu_1.ExportJson', 'MainMenu/HeroTab/HeroTab_1.ExportJson',
               'MainMenu/SkillTab/SkillTab_1.ExportJson', 'MainMenu/MainMenu0.plist', 'MainMenu/HeroTab/HeroTab0.plist',
               'MainMenu/SkillTab/SkillTab0.plist', 'Battle/common_effect.plist', 'Battle/bleeding.plist',
               'ControlButton/HeroControl.plist', 'Monster/zombie/zombie.plist', 'Monster/goblin/goblin.plist',
               'Weapon/Weapon.plist', 'ReviveLayer/ReviveLayer0.plist']
    for file in screens:
        if os.path.exists(os.path.join(build, 'assets', file)):
            runs.append(Run('damaged files', file, ['--seed', '3'], (0, 2), pack=file))

    header = 'gravok input 1\nseed 3\nframe-size 1136 640\n'

    def writer(name, text):
        def setup(folder):
            with open(os.path.join(folder, name), 'w') as f:
                f.write(text)
        return setup

    def fifo(folder):
        os.mkfifo(os.path.join(folder, 'fifo'))

    runs += [
        Run('recordings', 'a folder', ['--replay', '{dir}'], (2,), 'not a regular file', setup=lambda d: None),
        Run('recordings', 'a FIFO', ['--replay', '{dir}/fifo'], (2,), 'not a regular file', setup=fifo),
        Run('recordings', '/dev/zero', ['--replay', '/dev/zero'], (2,), 'not a regular file'),
        Run('recordings', 'frame 10^12', ['--replay', '{dir}/far'], (2,), 'past the last',
            setup=writer('far', header + '1000000000000 touch-down 0 1 1\n')),
        Run('recordings', 'frame 2^64-1', ['--replay', '{dir}/wrap'], (2,), 'past the last',
            setup=writer('wrap', header + '18446744073709551615 key-down 4 0 0\n')),
        Run('recordings', 'cut in a line', ['--replay', '{dir}/cut'], (0,), 'cut short',
            setup=writer('cut', header + '30 touch-down 0 500 300\n31 touch-up 0 50')),
        Run('recordings', 'not a recording', ['--replay', '{dir}/text'], (2,), 'not an input log',
            setup=writer('text', 'hello\n')),
    ]
    runs += [
        Run('outputs', 'battle log on a full disk', ['--battle', '--autoplay=1', '--frames', '600', '--battle-log',
                                                     '/dev/full'], (1,), 'cannot write the battle log'),
        Run('outputs', 'no commit can land', ['--battle', '--autoplay=1', '--frames', '600'], (1,), 'was not saved',
            store=dict(played), setup=lambda d: os.makedirs(os.path.join(d, 'profile', 'store.kv.tmp'))),
    ]
    return runs


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else 'build/dev'
    jobs = int(sys.argv[sys.argv.index('--jobs') + 1]) if '--jobs' in sys.argv else 4
    runs = faults(build)
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for result in pool.map(lambda r: play(build, r), runs):
            results.append(result)
            if not result[2] or result[3]:
                print('  FAILED %s: %s: %s' % (result[0], result[1], result[4]), flush=True)
    kinds = []
    for r in results:
        if r[0] not in kinds:
            kinds.append(r[0])
    total = [0, 0, 0]
    for kind in kinds:
        mine = [r for r in results if r[0] == kind]
        tried, survived, lost = len(mine), sum(1 for r in mine if r[2]), sum(1 for r in mine if r[3])
        total = [total[0] + tried, total[1] + survived, total[2] + lost]
        print('%-22s tried %4d  survived %4d  lost %d' % (kind, tried, survived, lost))
    print('%-22s tried %4d  survived %4d  lost %d' % ('all', total[0], total[1], total[2]))
    return 0 if total[0] == total[1] and total[2] == 0 else 1


if __name__ == '__main__':
    sys.exit(main())
