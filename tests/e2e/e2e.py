#!/usr/bin/env python3
"""End-to-end scenarios of the Windows program under Wine, driven the way a
person would: the program is started in a prepared folder, the start button,
the OK buttons and the close box are clicked with the mouse, and what the
screen and the folder show is checked.

    e2e.py SCENARIO PROGRAM PROBE --work DIR --shots DIR [--folder DIR]

The scenario demo is scripts/demo-gui.sh's run in the sample folder that
--folder names.

Needs the environment of scripts/wine-env.sh (WINEPREFIX, DISPLAY)."""
import argparse
import collections
import glob
import json
import os
import shutil
import subprocess
import sys
import time
import zipfile

import fixtures

TITLE = '请在魔力宝贝文件夹内运行'
CAPTION = '图档更新器'
CLIENT_SIZE = (490, 182)
# Controls in client pixels: left, top, right, bottom.
BUTTON = (336, 112, 433, 134)
PROGRESS = (24, 72, 465, 89)
RULE = (24, 140, 169, 142)
# Labels: left, top of their text; disabled ones draw etched.
LABELS = {'Label1': (24, 16), 'Label2': (24, 40), 'Label6': (35, 124),
          'Label7': (42, 146)}
WS_MINIMIZE = 0x20000000
WS_TABSTOP, WS_MINIMIZEBOX, WS_MAXIMIZEBOX = 0x10000, 0x20000, 0x10000
WS_THICKFRAME, WS_CAPTION, WS_SYSMENU = 0x40000, 0xC00000, 0x80000
WS_EX_DLGMODALFRAME, WS_EX_TOOLWINDOW, WS_EX_APPWINDOW = 0x1, 0x80, 0x40000
SS_ICON = 0x3
IDYES, IDNO = 6, 7  # a Yes/No box's buttons
IDCANCEL = 2  # and a Yes/No/Cancel box's third
WAIT = 60  # seconds before a wait gives up: Wine can be slow to start
STEP = 30  # seconds one helper program (probe, xdotool, import) may take


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(command, **options):
    """A helper program, bounded in time: a hung Wine or X call fails the
    scenario with its name instead of stalling it until CTest gives up."""
    try:
        return subprocess.run(command, timeout=STEP, **options)
    except subprocess.TimeoutExpired:
        raise Failure('%s did not finish in %d s' % (command[0], STEP))


class Shot:
    """A screenshot of the whole X screen."""

    def __init__(self, path):
        ppm = run(['import', '-window', 'root', '-depth', '8',
                              'ppm:-'],
                             check=True, capture_output=True).stdout
        run(['convert', 'ppm:-', path], input=ppm, check=True)
        parts = ppm.split(maxsplit=4)
        self.width, self.height = int(parts[1]), int(parts[2])
        self.data = parts[4][-self.width * self.height * 3:]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def pixels(self, rect):
        left, top, right, bottom = rect
        for y in range(top, bottom):
            for x in range(left, right):
                yield x, y, self.pixel(x, y)


class Program:
    """The program under test, started in a fresh folder."""

    def __init__(self, args, folder_files, minimised=False, prepare=None,
                 arguments=()):
        self.args = args
        if args.folder:  # prepared by the caller: taken as it stands
            self.folder = args.folder
        else:
            self.folder = os.path.join(args.work, args.scenario)
            shutil.rmtree(self.folder, ignore_errors=True)
            os.makedirs(self.folder)
        for names, files in folder_files:
            fixtures.write(self.folder, files, names)
        if prepare:
            prepare(self.folder)
        self.before = fixtures.read_all(self.folder)
        env = dict(os.environ)
        env['WINEDEBUG'] = os.environ.get('GU_PROGRAM_WINEDEBUG', '-all')
        # Started minimised the way a shortcut does it, through the shell.
        command = ((['start-minimised'] if minimised else []) +
                   [args.program] + list(arguments))
        self.process = subprocess.Popen(
            [os.environ.get('GU_WINE', 'wine')] +
            ([self.taskbar_tool()] if minimised else []) + command,
            cwd=self.folder, env=env, stdout=subprocess.DEVNULL,
            stderr=open(self.folder + '.log', 'wb'))
        self.pid = None  # the program's process id as Windows sees it
        self.snapshot = None

    def taskbar_tool(self):
        return os.path.join(os.path.dirname(self.args.probe),
                            'e2e_taskbar.exe')

    def taskbar(self, action, entry):
        """A click on the taskbar entry: 'restore' or 'minimise'."""
        run([os.environ.get('GU_WINE', 'wine'), self.taskbar_tool(),
                        action, str(entry['hwnd'])], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def minimised_entry(self, snap):
        """The application's taskbar entry, when it stands minimised."""
        for w in snap['windows']:
            if (w['owner'] == 0 and w['text'] == TITLE and
                    w['style'] & WS_MINIMIZE):
                return w
        return None

    def held(self):
        """Names of the folder's files that some process holds open: the
        program, or the Wine server on its behalf."""
        folder = os.path.realpath(self.folder) + '/'
        names = set()
        for fd in glob.glob('/proc/[0-9]*/fd/*'):
            try:
                target = os.readlink(fd)
            except OSError:
                continue
            if target.startswith(folder):
                names.add(target[len(folder):].replace(' (deleted)', ''))
        return names

    def probe(self):
        # Output to a file, not a pipe: a Wine server started by the probe
        # would hold a pipe open long after the probe has ended.
        out_path = self.folder + '.probe.json'
        err_path = self.folder + '.probe.err'
        # The probe only looks; Wine itself may, rarely and under load, fail
        # to start it (exit 1, nothing run). Such a start is tried again;
        # after three failed starts the scenario fails with Wine's words.
        for attempt in range(3):
            with open(out_path, 'wb') as out, open(err_path, 'wb') as err:
                done = run([os.environ.get('GU_WINE', 'wine'),
                            self.args.probe], stdout=out, stderr=err)
            if done.returncode == 0:
                break
            time.sleep(0.5)
        else:
            with open(err_path, 'rb') as f:
                raise Failure('the window probe failed (exit %d): %s' %
                              (done.returncode,
                               f.read().decode('utf-8', 'replace')[-2000:]))
        with open(out_path, 'rb') as f:
            out = f.read()
        snap = json.loads(out.decode('utf-8'))
        if self.pid is None:
            for w in snap['windows']:
                if w['class'] != 'IME' and w['text'] in (TITLE, CAPTION):
                    self.pid = w['pid']
        snap['windows'] = [w for w in snap['windows'] if w['pid'] == self.pid]
        self.snapshot = snap
        return snap

    def wait(self, what, found):
        """Probes until found(snapshot) gives something; returns it."""
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            check(self.process.poll() is None,
                  'the program ended (code %r) while waiting for %s' %
                  (self.process.poll(), what))
            result = found(self.probe())
            if result:
                return result
            time.sleep(0.3)
        raise Failure('no %s; windows: %s' % (
            what, json.dumps(self.snapshot, ensure_ascii=False)))

    def box(self, snap):
        """The message box that is up, as caption, text, OK and icon."""
        for w in snap['windows']:
            if w['class'] == '#32770' and w['visible']:
                kids = w['children']
                text = [c['text'] for c in kids if c['id'] == 0xFFFF]
                ok = [c for c in kids if c['class'].lower() == 'button']
                icon = [c for c in kids if c['class'].lower() == 'static' and
                        c['style'] & 0x1F == SS_ICON and c['visible']]
                rects = [c['rect'] for c in kids if c['id'] == 0xFFFF]
                return {'rect': w['rect'], 'caption': w['text'], 'text': text[0] if text else '',
                        'text_rect': rects[0] if rects else None,
                        'buttons': [c['text'] for c in ok],
                        'button_ids': {c['id']: c['rect'] for c in ok},
                        'ok': ok[0]['rect'] if ok else None,
                        'icon': icon[0]['rect'] if icon else None}
        return None

    def form(self, snap):
        for w in snap['windows']:
            if w['text'] == CAPTION and w['class'] != '#32770':
                return w
        return None

    def visible_form(self, snap):
        f = self.form(snap)
        return f if f and f['visible'] and not self.box(snap) else None

    def main_window(self):
        """The visible main window once two probes in a row agree on its
        place and its children's. The probe asks for each window apart, so
        while the window is being placed, under load, one snapshot can hold
        the window where it now stands and a child where it stood before."""
        last = None

        def settled(snap):
            nonlocal last
            f = self.visible_form(snap)
            key = f and (f['rect'], f['client'],
                         [(c['class'], c['rect'], c['visible'])
                          for c in f['children']])
            found = f if f and key == last else None
            last = key
            return found
        return self.wait('the main window', settled)

    def click(self, x, y):
        # No --sync: it waits for the pointer to move, forever when it
        # already stands there.
        run(['xdotool', 'mousemove', str(x), str(y)], check=True)
        time.sleep(0.1)
        run(['xdotool', 'click', '1'], check=True)

    def click_rect(self, rect):
        self.click((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2)

    def client_rect(self, form, rect):
        cx, cy = form['client'][0], form['client'][1]
        return (cx + rect[0], cy + rect[1], cx + rect[2], cy + rect[3])

    def click_start(self, form):
        self.click_rect(self.client_rect(form, BUTTON))

    def click_close_box(self, form):
        """The close box at the right end of the caption bar."""
        left, top, right, _ = form['rect']
        frame = form['client'][0] - left
        caption = form['client'][1] - top - frame
        self.click(right - frame - caption // 2 - 2,
                   top + frame + caption // 2)

    def settled_box(self, shot_name):
        """Waits for a message box, lets it settle, then returns it as it
        now stands together with a screenshot."""
        box = self.wait('a message box', self.box)
        shot = self.shot(shot_name, box['rect'])
        return self.box(self.probe()), shot

    def answer_box(self, box):
        self.click_rect(box['ok'])
        self.wait('the box to close', lambda s: not self.box(s))

    def wait_exit(self):
        try:
            return self.process.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            raise Failure('the program did not exit')

    def shot(self, name, window):
        """A screenshot once window (a rectangle) is drawn and drawing has
        settled: two in a row alike, window's frame not the bare screen."""
        os.makedirs(self.args.shots, exist_ok=True)
        path = os.path.join(self.args.shots, name)
        last = None
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            shot = Shot(path)
            corner = shot.pixel(window[0] + 1, window[3] - 2)
            if last and shot.data == last.data and corner != (0, 0, 0):
                return shot
            last = shot
            time.sleep(0.2)
        raise Failure('the screen does not settle')

    def files(self):
        return fixtures.read_all(self.folder)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()


def icon_kind(shot, rect):
    """'error' for a red icon, 'information' for a blue one, None when the
    box shows none."""
    if not rect or rect[2] <= rect[0] or rect[3] <= rect[1]:
        return None
    red = blue = 0
    for _, _, (r, g, b) in shot.pixels(rect):
        red += r > 180 and g < 100 and b < 100
        blue += b > 150 and r < 110
    return 'error' if red > 20 else 'information' if blue > 20 else None


def button_look(shot, program, form):
    """'enabled' when the caption is drawn black, 'greyed' when etched."""
    left, top, right, bottom = program.client_rect(form, BUTTON)
    inner = (left + 3, top + 3, right - 3, bottom - 3)
    black = grey = 0
    for _, _, p in shot.pixels(inner):
        black += max(p) < 60
        grey += p == (128, 128, 128)
    return 'enabled' if black > 10 else 'greyed' if grey > 10 else 'blank'


def ink_mask(shot, rect):
    """The pixels of rect that differ from its most common colour, as a set
    of (x, y) relative to rect."""
    background = collections.Counter(
        c for _, _, c in shot.pixels(rect)).most_common(1)[0][0]
    return {(x - rect[0], y - rect[1]) for x, y, c in shot.pixels(rect)
            if c != background}


def drawn_within(shot, part, area):
    """Whether what is drawn in the rectangle part appears, pixel for pixel,
    somewhere in the rectangle area."""
    mask = ink_mask(shot, part)
    w, h = part[2] - part[0], part[3] - part[1]
    found = ink_mask(shot, area)
    for ox in range(area[2] - area[0] - w + 1):
        for oy in range(area[3] - area[1] - h + 1):
            if all(((x + ox, y + oy) in found) == ((x, y) in mask)
                   for x in range(w) for y in range(h)):
                return True
    return False


def check_box(box, caption, text, icon, shot):
    check(box['caption'] == caption,
          'box caption %r, expected %r' % (box['caption'], caption))
    check(box['text'] == text, 'box text %r, expected %r' % (box['text'], text))
    check(len(box['buttons']) == 1, 'buttons %r' % box['buttons'])
    got = icon_kind(shot, box['icon'])
    check(got == icon, 'box icon %r, expected %r' % (got, icon))


def centred(snap, form):
    left, top, right, bottom = form['rect']
    sw, sh = snap['screen']
    return (abs(left - (sw - (right - left)) // 2) <= 1 and
            abs(top - (sh - (bottom - top)) // 2) <= 1)


def full_folder(bad_graphic=False):
    return [(fixtures.UPDATE_SET, fixtures.update_set(bad_graphic)),
            (fixtures.CLIENT, fixtures.client_archives())]


# Scenarios ---------------------------------------------------------------

def no_update_set(args):
    p = Program(args, [(fixtures.UPDATE_SET[1:], fixtures.update_set()[1:]),
                       (fixtures.CLIENT, fixtures.client_archives())])
    box, shot = p.settled_box('no-update-set.png')
    check_box(box, '提示', '没有找到更新档，程序退出！', None, shot)
    check(not p.form(p.snapshot)['visible'], 'the main window is shown')
    p.answer_box(box)
    check(p.wait_exit() == 0, 'exit code is not 0')
    check(p.files() == p.before, 'files changed')


def placement_hints(args):
    """No update set in the folder, but the set extracted into a folder of
    its own and its zip beside it: the fixed message, then both named."""
    def prepare(folder):
        fixtures.write(os.path.join(folder, '新更新'), fixtures.update_set(),
                       fixtures.UPDATE_SET)
        with zipfile.ZipFile(os.path.join(folder, '新更新.zip'), 'w') as z:
            for name, data in zip(fixtures.UPDATE_SET, fixtures.update_set()):
                z.writestr(name, data)
    p = Program(args, [(fixtures.CLIENT, fixtures.client_archives())],
                prepare=prepare)
    box, shot = p.settled_box('placement-hints.png')
    lines = box['text'].split('\n')
    check(box['caption'] == '提示' and lines[:2] == ['没有找到更新档，程序退出！', ''] and
          lines[2].startswith('本文件夹中有压缩包 新更新.zip：') and
          lines[3].startswith('更新档在子文件夹 新更新 中：'),
          'hints %r' % box)
    p.answer_box(box)
    check(p.wait_exit() == 0, 'exit code is not 0')
    check(p.files() == p.before, 'files changed')


def open_failure(args):
    p = Program(args, [(fixtures.UPDATE_SET[:3], fixtures.update_set()[:3]),
                       (fixtures.CLIENT, fixtures.client_archives())])
    box, shot = p.settled_box('open-failure-error.png')
    g = '.\\' + fixtures.UPDATE_FILE['Graphic']
    check_box(box, TITLE,
              'Cannot open file %s.\n\n找不到更新档文件 %s。请把更新档的四个文件'
              '（Ainfo.bin、A.bin、Ginfo.bin、G.bin）一起放在客户端根目录，即本程序'
              '所在的文件夹，再重新运行本程序。' % (g, g),
              'error', shot)
    check(not p.form(p.snapshot)['visible'],
          'the main window is shown before the error is dismissed')
    p.answer_box(box)
    form = p.main_window()
    check(centred(p.snapshot, form), 'window not centred: %r' % form['rect'])
    check(button_look(p.shot('open-failure.png', form['rect']), p, form) == 'enabled',
          'the start button is not enabled')
    # Pressing start opens afresh: while the file is missing, the same error
    # and advice, nothing written, the button ready for the next try...
    p.click_start(form)
    box, shot = p.settled_box('open-failure-start.png')
    check_box(box, TITLE,
              'Cannot open file %s.\n\n找不到更新档文件 %s。请把更新档的四个文件'
              '（Ainfo.bin、A.bin、Ginfo.bin、G.bin）一起放在客户端根目录，即本程序'
              '所在的文件夹，再重新运行本程序。' % (g, g),
              'error', shot)
    check(p.files() == p.before, 'files changed')
    p.answer_box(box)
    form = p.main_window()
    check(button_look(p.shot('open-failure-again.png', form['rect']), p, form) == 'enabled',
          'the start button is not enabled after a second failed open')
    # ... and, the file put in place, the merge.
    fixtures.write(p.folder, fixtures.update_set()[3:], fixtures.UPDATE_SET[3:])
    p.click_start(form)
    box, shot = p.settled_box('open-failure-merged.png')
    check_box(box, '恭喜', '更新完成！', 'information', shot)
    p.answer_box(box)
    check(p.wait_exit() == 0, 'exit code is not 0')
    after = p.files()
    merged = fixtures.merged(fixtures.update_set(), fixtures.client_archives())
    check(sorted(after) == sorted(fixtures.CLIENT),
          'files left: %r' % sorted(after))
    for name, data in zip(fixtures.CLIENT, merged):
        check(after[name] == data, name + ' does not hold the merge')


def happy_path(args):
    p = Program(args, full_folder())
    update, client = fixtures.update_set(), fixtures.client_archives()
    expected = fixtures.merged(update, client)
    form = p.main_window()
    p.click_start(form)
    box, shot = p.settled_box('happy-path-complete.png')
    check_box(box, '恭喜', '更新完成！', 'information', shot)
    # The box draws Chinese in the window's face and size, not in a fallback
    # face: its first two characters, 更新, look exactly as they do in the
    # window's instructions (left of the box, which stands centred on it).
    ink = ink_box(shot, box['text_rect'],
                  shot.pixel(box['text_rect'][0], box['text_rect'][1]))
    check(ink, 'the box shows no text')
    first_two = (ink[0] - 1, ink[1] - 1, ink[0] + 23, ink[3] + 1)
    check(drawn_within(shot, first_two,
                       p.client_rect(form, (24, 34, 170, 60))),
          'the box draws 更新 unlike the window')
    bar = [c for c in p.form(p.snapshot)['children']
           if c['class'] == 'msctls_progress32'][0]
    check(bar['pos'] == 100, 'progress bar at %r' % bar['pos'])
    check(button_look(shot, p, form) == 'greyed', 'start button not greyed')
    files = p.files()
    for name, data in zip(fixtures.UPDATE_SET, update):
        check(files.get(name) == data, name + ' gone before OK')
    for name, data in zip(fixtures.CLIENT, expected):
        check(files[name] == data, name + ' does not hold the merged bytes')
    p.answer_box(box)
    check(p.wait_exit() == 0, 'exit code is not 0')
    after = p.files()
    check(sorted(after) == sorted(fixtures.CLIENT),
          'files left: %r' % sorted(after))
    for name, data in zip(fixtures.CLIENT, expected):
        check(after[name] == data, name + ' does not hold the merged bytes')


def left_unfinished(args, lines):
    """Prepares a folder as a run cut short leaves it: merged by the
    command-line twin, the update set in place again, and the merge history
    (run.sh gives the scenario a folder of its own) cut to its first lines:
    the folder's line and the pass's beginning (a pass cut short), or those
    and its end (a merge whose set was not deleted)."""
    def prepare(folder):
        twin = os.path.join(os.path.dirname(args.program), 'graphic-updater.exe')
        run([os.environ.get('GU_WINE', 'wine'), twin, '.'], cwd=folder,
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        fixtures.write(folder, fixtures.update_set(), fixtures.UPDATE_SET)
        state = os.environ['GRAPHIC_UPDATER_HISTORY'][len('Z:'):]
        history = glob.glob(os.path.join(state, '*.log'))
        check(len(history) == 1, 'histories: %r' % history)
        with open(history[0], 'rb') as f:
            kept = f.read().split(b'\n')[:lines]
        with open(history[0], 'wb') as f:
            f.write(b'\n'.join(kept) + b'\n')
    return prepare


def completed_holding(p, name, expected, what, text='更新完成！',
                      bar_full=False):
    """The completion message (with bar_full, the bar at its end), answered;
    the program ends with the client archives alone left, holding expected
    (what: its words for them)."""
    box, shot = p.settled_box(name + '-complete.png')
    check_box(box, '恭喜', text, 'information', shot)
    if bar_full:
        bar = [c for c in p.form(p.snapshot)['children']
               if c['class'] == 'msctls_progress32'][0]
        check(bar['pos'] == 100, 'progress bar at %r' % bar['pos'])
    p.answer_box(box)
    check(p.wait_exit() == 0, 'exit code is not 0')
    after = p.files()
    check(sorted(after) == sorted(fixtures.CLIENT),
          'files left: %r' % sorted(after))
    for file, data in zip(fixtures.CLIENT, expected):
        check(after[file] == data, file + ' does not hold ' + what)


def merge_completes(p, form, name, expected, what, text='更新完成！'):
    """Start pressed: the completion message with the bar full; after OK
    the program ends, leaving only the client archives, holding expected."""
    p.click_start(form)
    completed_holding(p, name, expected, what, text, bar_full=True)


def completes_as_one_merge(args, lines, name):
    """The window, started on what a cut left, goes the way of a merge:
    start, the progress bar full, the completion message, the update set
    deleted; and the archives hold one merge."""
    p = Program(args, full_folder(), prepare=left_unfinished(args, lines))
    update, client = fixtures.update_set(), fixtures.client_archives()
    expected = fixtures.merged(update, client)
    merge_completes(p, p.main_window(), name, expected, 'one merge')


def cut_pass_recovered(args):
    # What the pass appended is cut off, silently, and the set merged.
    completes_as_one_merge(args, 2, 'cut-pass')


def merged_before(args):
    # Merged already: nothing appended, the set deleted.
    completes_as_one_merge(args, 3, 'merged-before')


def refusal_shown(args):
    """A cut pass followed by bytes that are not its own (another
    program's, appended to the graphic data, which is also put in place
    anew), the pass cut before its animation records: the start button's
    merge is refused, changing nothing, with a short message in the
    window's voice that says what to do, ending in a Chinese full stop with
    no "." after it."""
    cut = left_unfinished(args, 2)

    def prepare(folder):
        index = os.path.join(folder, *fixtures.CLIENT[0].split('/'))
        before = os.path.getsize(index)
        cut(folder)
        os.truncate(index, before)
        graphic = os.path.join(folder, *fixtures.CLIENT[-1].split('/'))
        with open(graphic, 'rb') as f:
            data = f.read()
        os.remove(graphic)
        with open(graphic, 'wb') as f:
            f.write(data + b'\x07' * 100)
    p = Program(args, full_folder(), prepare=prepare)
    form = p.main_window()
    p.click_start(form)
    box, shot = p.settled_box('refusal-error.png')
    text = box['text']
    check(box['caption'] == TITLE, 'caption %r' % box['caption'])
    check(icon_kind(shot, box['icon']) == 'error', 'not the error icon')
    check(text.endswith('。') and 'graphic-updater --forget' in text and
          '开始的更新曾被打断' in text and '字节' not in text,
          'refusal text %r' % text)
    check(p.files() == p.before, 'files changed')
    p.answer_box(box)
    p.click_close_box(p.main_window())
    check(p.wait_exit() == 0, 'exit code is not 0')
    check(p.files() == p.before, 'files changed')


def read_failure(args):
    p = Program(args, full_folder(bad_graphic=True))
    form = p.main_window()
    p.click_start(form)
    box, shot = p.settled_box('read-failure-error.png')
    # The fixed text, then what happened and what to do, and that the merge
    # was undone: the bar is back at 0.
    lines = box['text'].split('\n')
    check(box['caption'] == TITLE and lines[0] == 'Stream read error.' and
          lines[1] == '' and lines[2].startswith('更新档已损坏：') and
          '请重新下载更新档' in lines[2] and
          lines[3].startswith('本次更新没有完成，已全部撤销') and
          icon_kind(shot, box['icon']) == 'error',
          'read failure box %r' % box)
    bar = [c for c in p.form(p.snapshot)['children']
           if c['class'] == 'msctls_progress32'][0]
    check(bar['pos'] == 0, 'progress bar at %r after the roll-back' % bar['pos'])
    check(p.files() == p.before, 'files changed')
    p.answer_box(box)
    form = p.main_window()
    check(button_look(p.shot('read-failure.png', form['rect']), p, form) == 'greyed',
          'start button not greyed after the failure')
    p.click_close_box(form)
    check(p.wait_exit() == 0, 'exit code is not 0')
    check(p.files() == p.before, 'files changed')


def error_advice(args):
    """Causes a player meets, each told under the fixed text with the file
    and what to do: the program outside the client root, a read-only
    client. (The missing update file: open_failure; a damaged set:
    read_failure; the rest, unit tests.)"""
    anime = fixtures.CLIENT[1].replace('/', '\\')

    def read_only(folder):
        os.chmod(os.path.join(folder, *fixtures.CLIENT[1].split('/')), 0o444)
    cases = [
        ('not-client-root', [(fixtures.UPDATE_SET, fixtures.update_set())],
         None, '找不到客户端文件 .\\%s：本程序不在魔力宝贝的根目录中。' %
         fixtures.CLIENT[0].replace('/', '\\')),
        ('read-only', full_folder(), read_only,
         '.\\%s 是只读文件，无法写入。' % anime),
    ]
    for name, files, prepare, advice in cases:
        args.scenario = 'error_advice-' + name
        p = Program(args, files, prepare=prepare)
        box, shot = p.settled_box('advice-%s.png' % name)
        lines = box['text'].split('\n')
        check(box['caption'] == TITLE and lines[0].startswith('Cannot open file') and
              lines[1] == '' and lines[2].startswith(advice) and
              icon_kind(shot, box['icon']) == 'error',
              '%s: box %r' % (name, box))
        p.answer_box(box)
        p.click_close_box(p.main_window())
        check(p.wait_exit() == 0, 'exit code is not 0')
        check(p.files() == p.before, '%s: files changed' % name)


def asked_no_then_yes(args, p, name, asks, expected, what):
    """The start button asks first (asks: the question's text is right),
    否 the default; 否 ends the program with every file as it was; started
    again in the same folder, 是 merges: the completion message, then only
    the client archives left, holding expected."""
    for answer in (IDNO, IDYES):
        form = p.main_window()
        p.click_start(form)
        box, shot = p.settled_box('%s-%d.png' % (name, answer))
        check(box['caption'] == '提示' and asks(box['text']) and
              sorted(box['button_ids']) == [IDYES, IDNO],
              'question box %r' % box)
        p.click_rect(box['button_ids'][answer])
        if answer == IDNO:
            check(p.wait_exit() == 0, 'exit code is not 0')
            check(p.files() == p.before, 'files changed after 否')
            args.folder = p.folder  # started again in the same folder
            p = Program(args, [])
            continue
        completed_holding(p, name, expected, what)


CHOICES = {IDYES: '取出它', IDNO: '再次添加', IDCANCEL: '不做改动'}


def merge_with_twin(args, folder, *sets):
    """The command-line twin merges the folder's set (or the sets given)."""
    twin = os.path.join(os.path.dirname(args.program), 'graphic-updater.exe')
    run([os.environ.get('GU_WINE', 'wine'), twin, '.'] + list(sets),
        cwd=folder, check=True, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)


def asked_three_ways(p, name, asks, answer):
    """The start button asks (asks: the question's text is right) with
    three buttons, 不做改动 the default; the answer clicked."""
    form = p.main_window()
    p.click_start(form)
    box, shot = p.settled_box('%s-%d.png' % (name, answer))
    check(box['caption'] == '提示' and asks(box['text']) and
          sorted(box['button_ids']) == sorted(CHOICES) and
          sorted(box['buttons']) == sorted(CHOICES.values()),
          'question box %r' % box)
    p.click_rect(box['button_ids'][answer])
    return box


def merged_again(args):
    """The same set a second time (extracted again after its merge): the
    start button asks first, with three answers; 不做改动 ends the program
    with every file as it was; started again, 再次添加 merges the set a
    second time."""
    def prepare(folder):
        merge_with_twin(args, folder)
        fixtures.write(folder, fixtures.update_set(), fixtures.UPDATE_SET)
    update, client = fixtures.update_set(), fixtures.client_archives()
    twice = fixtures.merged(update, fixtures.merged(update, client))
    p = Program(args, full_folder(), prepare=prepare)
    asks = (lambda text: text.startswith('这套更新档已于 ') and
            text.endswith('「不做改动」：一切保持原样。'))
    asked_three_ways(p, 'merged-again', asks, IDCANCEL)
    check(p.wait_exit() == 0, 'exit code is not 0')
    check(p.files() == p.before, 'files changed after 不做改动')
    args.folder = p.folder  # started again in the same folder
    p = Program(args, [])
    asked_three_ways(p, 'merged-again', asks, IDNO)
    completed_holding(p, 'merged-again', twice, 'two merges')


def taken_out(args):
    """A set placed again after another was merged on top of it: 取出它
    takes its merge out of the client, the later one laid again (the
    client byte for byte that other set alone merged), tells so, and leaves
    the set's files where they are."""
    first = fixtures.update_set()
    second = [b'\x01\x02\x03\x04' + first[0][4:]] + first[1:]
    client = fixtures.client_archives()

    def prepare(folder):
        merge_with_twin(args, folder)
        os.makedirs(os.path.join(folder, 'second'))
        fixtures.write(os.path.join(folder, 'second'), second,
                       fixtures.UPDATE_SET)
        merge_with_twin(args, folder, 'second')
        fixtures.write(folder, first, fixtures.UPDATE_SET)
    p = Program(args, full_folder(), prepare=prepare)
    asked_three_ways(
        p, 'taken-out', lambda text: text.startswith('这套更新档已于 ') and
        '「取出它」' in text, IDYES)
    box, shot = p.settled_box('taken-out-done.png')
    check(box['caption'] == '恭喜' and box['text'].startswith('已取出：') and
          '文件仍留在原处' in box['text'] and len(box['buttons']) == 1,
          'box %r' % box)
    check(icon_kind(shot, box['icon']) == 'information', 'not an information box')
    p.answer_box(box)
    check(p.wait_exit() == 0, 'exit code is not 0')
    after = p.files()
    expected = fixtures.merged(second, client)
    for file, data in zip(fixtures.CLIENT, expected):
        check(after.get(file) == data,
              file + ' is not the other set alone merged')
    for file, data in zip(fixtures.UPDATE_SET, first):
        check(after.get(file) == data, file + ' was not left in place')


def cut_short_asked(args):
    """An update index ending in part of a record (a download cut short):
    the start button asks first, 否 the default; 否 ends the program with
    every file as it was, the set kept; started again, 是 merges the whole
    records and deletes the set."""
    update, client = fixtures.update_set(), fixtures.client_archives()
    cut = [update[0] + b'abcd'] + list(update[1:])
    whole = fixtures.merged(update, client)
    p = Program(args, [(fixtures.UPDATE_SET, cut), (fixtures.CLIENT, client)])
    asked_no_then_yes(
        args, p, 'cut-short',
        lambda text: text.startswith(
            '更新档 .\\Ainfo.bin 不完整：只有 3 条完整记录，另有 4 字节') and
        '是否只添加其中完整的记录？' in text, whole, 'the whole records merged')


def dropped_sets(args):
    """Update sets dropped onto the program (its arguments): a zip holding
    the set in a folder and a folder holding another, merged one after the
    other into the client of the current folder with one progress and one
    completion message; the folder's set deleted, the zip kept, nothing
    left in the temporary folder."""
    first = fixtures.update_set()
    # Another set: the same but for bytes no field is read from.
    second = [b'\x01\x02\x03\x04' + first[0][4:]] + first[1:]
    client = fixtures.client_archives()
    expected = fixtures.merged(second, fixtures.merged(first, client))
    downloads = os.path.join(args.work, 'dropped_sets-downloads')
    shutil.rmtree(downloads, ignore_errors=True)
    os.makedirs(os.path.join(downloads, 'second'))
    zip_path = os.path.join(downloads, 'first.zip')
    with zipfile.ZipFile(zip_path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in zip(fixtures.UPDATE_SET, first):
            z.writestr('first/' + name, data)
    fixtures.write(os.path.join(downloads, 'second'), second,
                   fixtures.UPDATE_SET)
    with open(zip_path, 'rb') as f:
        zipped = f.read()
    temp = wine_temp()
    check(os.path.isdir(temp), 'no temporary folder in the prefix')
    temp_before = sorted(os.listdir(temp))
    p = Program(args, [(fixtures.CLIENT, client)],
                arguments=['Z:' + zip_path.replace('/', '\\'),
                           'Z:' + os.path.join(downloads, 'second').replace('/', '\\')])
    # Under the completion message: which sets were merged.
    merge_completes(p, p.main_window(), 'dropped-sets', expected,
                    'both merges', '更新完成！\n\n已添加：first.zip、second。')
    check(os.listdir(os.path.join(downloads, 'second')) == [],
          'the folder set is not deleted')
    with open(zip_path, 'rb') as f:
        check(f.read() == zipped, 'the zip changed')
    temp_after = sorted(os.listdir(temp))
    check(temp_after == temp_before,
          'left in the temporary folder: %r' % sorted(set(temp_after) - set(temp_before)))


def dropped_sets_one_declined(args):
    """Two sets dropped, the second one the client holds already: its
    question names it (set 2 of 2); after 不做改动 the first is merged, the
    completion message says which was merged and which left, and the
    second stays where it was."""
    first = fixtures.update_set()
    second = [b'\x01\x02\x03\x04' + first[0][4:]] + first[1:]
    client = fixtures.client_archives()
    downloads = os.path.join(args.work, 'dropped_sets_one_declined-downloads')
    shutil.rmtree(downloads, ignore_errors=True)
    for name in ('first', 'second'):
        os.makedirs(os.path.join(downloads, name))
    fixtures.write(os.path.join(downloads, 'first'), first, fixtures.UPDATE_SET)

    def prepare(folder):
        # The second set merged into this client before, by the twin.
        fixtures.write(folder, second, fixtures.UPDATE_SET)
        twin = os.path.join(os.path.dirname(args.program), 'graphic-updater.exe')
        run([os.environ.get('GU_WINE', 'wine'), twin, '.'], cwd=folder,
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        fixtures.write(os.path.join(downloads, 'second'), second,
                       fixtures.UPDATE_SET)
    expected = fixtures.merged(first, fixtures.merged(second, client))
    p = Program(args, [(fixtures.CLIENT, client)], prepare=prepare,
                arguments=['Z:' + os.path.join(downloads, n).replace('/', '\\')
                           for n in ('first', 'second')])
    form = p.main_window()
    p.click_start(form)
    box, shot = p.settled_box('one-declined-question.png')
    check(box['caption'] == '提示' and
          box['text'].startswith('第 2 个更新档（共 2 个）：second\n\n这套更新档已于 ') and
          sorted(box['button_ids']) == sorted(CHOICES),
          'question box %r' % box)
    p.click_rect(box['button_ids'][IDCANCEL])
    box, shot = p.settled_box('one-declined-complete.png')
    check_box(box, '恭喜',
              '更新完成！\n\n已添加：first。\n未添加（按您的选择）：second。',
              'information', shot)
    p.answer_box(box)
    check(p.wait_exit() == 0, 'exit code is not 0')
    after = p.files()
    for file, data in zip(fixtures.CLIENT, expected):
        check(after[file] == data, file + ' does not hold the first set merged once')
    check(sorted(os.listdir(os.path.join(downloads, 'second'))) ==
          sorted(fixtures.UPDATE_SET), 'the set left is not kept')
    check(os.listdir(os.path.join(downloads, 'first')) == [],
          'the merged set is not deleted')


def loose_files_dropped(args):
    """The four files of a set selected and dropped together: their
    folder's set, merged once with the completion message, and deleted."""
    update, client = fixtures.update_set(), fixtures.client_archives()
    loose = os.path.join(args.work, 'loose_files_dropped-downloads', '新图档')
    shutil.rmtree(os.path.dirname(loose), ignore_errors=True)
    os.makedirs(loose)
    fixtures.write(loose, update, fixtures.UPDATE_SET)
    p = Program(args, [(fixtures.CLIENT, client)],
                arguments=['Z:' + os.path.join(loose, n).replace('/', '\\')
                           for n in fixtures.UPDATE_SET])
    merge_completes(p, p.main_window(), 'loose-files',
                    fixtures.merged(update, client), 'the set merged once')
    check(os.listdir(loose) == [], 'the dropped files are not deleted')


def deep_zip_dropped(args):
    """A zip whose one set lies two folders down (as an archiver keeps the
    folders it was packed from), dropped: merged with the completion
    message; the zip kept, nothing left in the temporary folder."""
    update, client = fixtures.update_set(), fixtures.client_archives()
    downloads = os.path.join(args.work, 'deep_zip_dropped-downloads')
    shutil.rmtree(downloads, ignore_errors=True)
    os.makedirs(downloads)
    zip_path = os.path.join(downloads, '新图档.zip')
    with zipfile.ZipFile(zip_path, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('新图档/说明.txt', b'readme')
        for name, data in zip(fixtures.UPDATE_SET, update):
            z.writestr('新图档/更新/' + name, data)
    with open(zip_path, 'rb') as f:
        zipped = f.read()
    temp = wine_temp()
    temp_before = sorted(os.listdir(temp))
    p = Program(args, [(fixtures.CLIENT, client)],
                arguments=['Z:' + zip_path.replace('/', '\\')])
    merge_completes(p, p.main_window(), 'deep-zip',
                    fixtures.merged(update, client), 'the set merged once')
    with open(zip_path, 'rb') as f:
        check(f.read() == zipped, 'the zip changed')
    check(sorted(os.listdir(temp)) == temp_before,
          'left in the temporary folder')


def rar_dropped(args):
    """A .rar dropped: named as an archive this program does not read, with
    what to do; the start button then opens afresh, saying it again while
    the drop stands; nothing is written and the .rar is kept."""
    downloads = os.path.join(args.work, 'rar_dropped-downloads')
    shutil.rmtree(downloads, ignore_errors=True)
    os.makedirs(downloads)
    rar = os.path.join(downloads, '新图档.rar')
    with open(rar, 'wb') as f:
        f.write(b'Rar!\x1a\x07\x00' + bytes(64))
    p = Program(args, [(fixtures.CLIENT, fixtures.client_archives())],
                arguments=['Z:' + rar.replace('/', '\\')])
    said = 'Z:%s 是 RAR 或 7z 压缩包，本程序不能读取：请先把它解压' % \
        rar.replace('/', '\\')
    box, shot = p.settled_box('rar-error.png')
    check(box['caption'] == TITLE and box['text'].startswith(said) and
          icon_kind(shot, box['icon']) == 'error', 'rar box %r' % box)
    p.answer_box(box)
    form = p.main_window()
    p.click_start(form)
    box, shot = p.settled_box('rar-start.png')
    check(box['caption'] == TITLE and box['text'].startswith(said),
          'after a press: %r' % box)
    p.answer_box(box)
    p.click_close_box(p.main_window())
    check(p.wait_exit() == 0, 'exit code is not 0')
    check(p.files() == p.before, 'files changed')
    check(os.path.getsize(rar) == 71, 'the .rar changed')


def bad_zip_dropped(args):
    """A zip whose set fails its CRC check, dropped onto the program: the
    window says so in Chinese, with what to do, before anything is opened;
    nothing is merged, the zip is kept and nothing is left in the
    temporary folder."""
    downloads = os.path.join(args.work, 'bad_zip_dropped-downloads')
    shutil.rmtree(downloads, ignore_errors=True)
    os.makedirs(downloads)
    zip_path = os.path.join(downloads, 'set.zip')
    with zipfile.ZipFile(zip_path, 'w', zipfile.ZIP_STORED) as z:
        for name, data in zip(fixtures.UPDATE_SET, fixtures.update_set()):
            z.writestr(name, data)
    with zipfile.ZipFile(zip_path) as z:
        info = z.getinfo(fixtures.UPDATE_SET[-1])
    with open(zip_path, 'r+b') as f:  # one byte of the graphic data
        at = info.header_offset + 30 + len(info.filename) + 3
        f.seek(at)
        b = f.read(1)
        f.seek(at)
        f.write(bytes([b[0] ^ 1]))
    with open(zip_path, 'rb') as f:
        zipped = f.read()
    temp = wine_temp()
    check(os.path.isdir(temp), 'no temporary folder in the prefix')
    temp_before = sorted(os.listdir(temp))
    p = Program(args, [(fixtures.CLIENT, fixtures.client_archives())],
                arguments=['Z:' + zip_path.replace('/', '\\')])
    box, shot = p.settled_box('bad-zip-error.png')
    check(box['caption'] == TITLE and '未通过 CRC 校验' in box['text'] and
          '请重新下载更新档' in box['text'] and
          icon_kind(shot, box['icon']) == 'error', 'bad zip box %r' % box)
    p.answer_box(box)
    p.click_close_box(p.main_window())
    check(p.wait_exit() == 0, 'exit code is not 0')
    check(p.files() == p.before, 'files changed')
    with open(zip_path, 'rb') as f:
        check(f.read() == zipped, 'the zip changed')
    check(sorted(os.listdir(temp)) == temp_before,
          'left in the temporary folder')


def wine_temp():
    """The temporary folder of the prefix's user, as a path here."""
    prefix = os.environ.get('WINEPREFIX', os.path.expanduser('~/.wine'))
    users = glob.glob(os.path.join(prefix, 'drive_c', 'users', '*', 'Temp')) + \
        glob.glob(os.path.join(prefix, 'drive_c', 'users', '*', 'AppData', 'Local', 'Temp'))
    users = [u for u in users if '/Public/' not in u]
    return users[0] if users else ''


def close_before_start(args):
    p = Program(args, full_folder())
    form = p.main_window()
    p.click_close_box(form)
    check(p.wait_exit() == 0, 'exit code is not 0')
    check(p.files() == p.before, 'files changed')


def ink_box(shot, rect, background):
    """Bounding box of the pixels in rect that differ from background."""
    xs, ys = [], []
    for x, y, p in shot.pixels(rect):
        if p != background:
            xs.append(x)
            ys.append(y)
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None


def layout(args):
    p = Program(args, full_folder())
    form = p.main_window()
    snap = p.snapshot
    cl = form['client']
    check((cl[2] - cl[0], cl[3] - cl[1]) == CLIENT_SIZE,
          'client area %r' % (cl,))
    check(centred(snap, form), 'window not centred: %r' % form['rect'])
    style, ex = form['style'], form['exstyle']
    check(style & WS_CAPTION == WS_CAPTION and style & WS_SYSMENU,
          'no caption bar with a close box')
    check(not style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME),
          'minimise, maximise or sizing frame present')
    check(ex & WS_EX_DLGMODALFRAME, 'not a dialog frame')
    # The taskbar entry is the application's own window, not the form.
    owner = [w for w in snap['windows'] if w['hwnd'] == form['owner']]
    check(owner and not ex & WS_EX_APPWINDOW, 'the form has its own entry')
    entry = owner[0]
    check(entry['owner'] == 0 and entry['visible'] and
          not entry['exstyle'] & WS_EX_TOOLWINDOW and entry['text'] == TITLE,
          'taskbar entry: %r' % {k: entry[k] for k in ('text', 'visible')})
    # Child windows at their places, neither a tab stop.
    kids = {c['class']: c for c in form['children']}
    check(set(kids) == {'msctls_progress32', 'GUPanel'} or len(kids) == 2,
          'child windows: %r' % sorted(kids))
    bar = kids['msctls_progress32']
    check(tuple(bar['rect']) == p.client_rect(form, PROGRESS),
          'progress bar at %r' % bar['rect'])
    check(bar['pos'] == 0, 'progress bar not at 0')
    rule = [c for c in form['children'] if c is not bar][0]
    check(tuple(rule['rect']) == p.client_rect(form, RULE),
          'rule at %r' % rule['rect'])
    for c in form['children']:
        check(not c['style'] & WS_TABSTOP, c['class'] + ' is a tab stop')

    shot = p.shot('main-window.png', form['rect'])
    face = shot.pixel(cl[0] + 480, cl[1] + 5)
    # The button's raised frame fills exactly its rectangle.
    b = p.client_rect(form, BUTTON)
    around = (b[0] - 4, b[1] - 4, b[2] + 4, b[3] + 4)
    check(ink_box(shot, around, face) == b,
          'button drawn at %r, expected %r' % (ink_box(shot, around, face), b))
    check(button_look(shot, p, form) == 'enabled', 'start button not enabled')
    # The rule: a dark line over a light one.
    r = p.client_rect(form, RULE)
    check(shot.pixel(r[0] + 50, r[1]) == (128, 128, 128) and
          shot.pixel(r[0] + 50, r[1] + 1) == (255, 255, 255),
          'rule colours %r %r' % (shot.pixel(r[0] + 50, r[1]),
                                  shot.pixel(r[0] + 50, r[1] + 1)))
    # Labels: ink starts at their corner, stays on one line, in its colour.
    for name, (x, y) in LABELS.items():
        right = BUTTON[0] if y + 14 > BUTTON[1] else CLIENT_SIZE[0]
        area = p.client_rect(form, (x, y, right, y + 14))
        ink = ink_box(shot, area, face)
        check(ink and ink[0] - area[0] <= 2 and ink[1] - area[1] <= 3,
              '%s drawn at %r' % (name, ink))
        colours = {c for _, _, c in shot.pixels(ink)} - {face}
        if name == 'Label1':
            check(any(c[0] > 200 and c[1] < 80 for c in colours),
                  'Label1 not red')
        elif name == 'Label2':
            check((0, 0, 0) in colours, 'Label2 not black')
        else:
            check(colours <= {(128, 128, 128), (255, 255, 255)} and
                  len(colours) == 2, '%s not etched: %r' % (name, colours))
    # Nothing is drawn outside the controls.
    regions = [b, bar['rect'], r] + [
        p.client_rect(form, (x, y, BUTTON[0] if y + 14 > BUTTON[1] else 490,
                             y + 14)) for x, y in LABELS.values()]
    for x, y, c in shot.pixels(tuple(cl)):
        if c != face and not any(g[0] <= x < g[2] and g[1] <= y < g[3]
                                 for g in regions):
            raise Failure('stray drawing at client %d,%d' %
                          (x - cl[0], y - cl[1]))
    # Tab, Enter and Space start nothing: no focus on the start button.
    run(['xdotool', 'key', '--delay', '100', 'Tab', 'Return',
                    'space', 'Tab', 'Return', 'space'], check=True)
    time.sleep(1)  # let the keys arrive; nothing may happen
    check(p.box(p.probe()) is None, 'a key press opened a message box')
    check(p.files() == p.before, 'a key press changed files')
    p.click_close_box(form)
    check(p.wait_exit() == 0, 'exit code is not 0')


def minimised_start(args):
    # Removed while the program waits minimised, the update set is found
    # missing at the first restore: nothing was checked or opened before.
    p = Program(args, full_folder(), minimised=True)
    entry = p.wait('minimised taskbar entry', p.minimised_entry)
    check(not p.form(p.snapshot)['visible'] and not p.box(p.snapshot),
          'a window is shown while minimised')
    check(not p.held(), 'files open while minimised: %r' % sorted(p.held()))
    os.remove(os.path.join(p.folder, fixtures.UPDATE_FILE['Animeinfo']))
    p.taskbar('restore', entry)
    box, shot = p.settled_box('minimised-start-no-update-set.png')
    check_box(box, '提示', '没有找到更新档，程序退出！', None, shot)
    p.answer_box(box)
    check(p.wait_exit() == 0, 'exit code is not 0')

    # With the update set in place, the first restore opens the eight files
    # and shows the window centred; a later restore repeats nothing, as the
    # update set removed in between would tell.
    p = Program(args, full_folder(), minimised=True)
    entry = p.wait('minimised taskbar entry', p.minimised_entry)
    check(not p.held(), 'files open while minimised: %r' % sorted(p.held()))
    p.taskbar('restore', entry)
    form = p.main_window()
    check(centred(p.snapshot, form), 'window not centred: %r' % form['rect'])
    all_files = set(fixtures.UPDATE_SET + fixtures.CLIENT)
    check(p.held() == all_files, 'files open: %r' % sorted(p.held()))
    p.taskbar('minimise', entry)
    p.wait('the window hidden with the entry minimised',
           lambda s: p.minimised_entry(s) and not p.form(s)['visible'])
    os.remove(os.path.join(p.folder, fixtures.UPDATE_FILE['Animeinfo']))
    p.taskbar('restore', entry)
    form = p.main_window()
    check(centred(p.snapshot, form), 'window not centred: %r' % form['rect'])
    check(p.held() == all_files, 'files open: %r' % sorted(p.held()))
    check(button_look(p.shot('minimised-start-restored.png', form['rect']), p,
                      form) == 'enabled', 'the start button is not enabled')
    p.click_close_box(form)
    check(p.wait_exit() == 0, 'exit code is not 0')
    before = dict(p.before)
    del before[fixtures.UPDATE_FILE['Animeinfo']]
    check(p.files() == before, 'files changed')


def high_dpi(args):
    # At 150 % the layout is scaled, not stretched: sizes and places scale,
    # the font is drawn larger, and lines keep their exact colours.
    dpi = int(os.environ['GU_DPI'])
    p = Program(args, full_folder())
    form = p.main_window()

    def scaled(rect):
        return tuple((v * dpi * 2 + 96) // 192 for v in rect)

    def near(got, want):
        return all(abs(a - b) <= 1 for a, b in zip(got, want))

    check(dpi != 96, 'the screen is not at a high DPI')
    cl = form['client']
    size = (cl[2] - cl[0], cl[3] - cl[1])
    check(near(size, scaled(CLIENT_SIZE)),
          'client area %r, expected %r' % (size, scaled(CLIENT_SIZE)))
    check(centred(p.snapshot, form), 'window not centred: %r' % form['rect'])
    kids = {c['class']: c for c in form['children']}
    bar = kids['msctls_progress32']
    rule = [c for c in form['children'] if c is not bar][0]
    for name, got, design in (('progress bar', bar['rect'], PROGRESS),
                              ('rule', rule['rect'], RULE)):
        want = p.client_rect(form, scaled(design))
        check(near(got, want), '%s at %r, expected %r' % (name, got, want))

    shot = p.shot('high-dpi.png', form['rect'])
    face = shot.pixel(cl[0] + size[0] - 10, cl[1] + 5)
    b = p.client_rect(form, scaled(BUTTON))
    around = (b[0] - 6, b[1] - 6, b[2] + 6, b[3] + 6)
    ink = ink_box(shot, around, face)
    check(ink and near(ink, b), 'button drawn at %r, expected %r' % (ink, b))
    # The rule keeps a dark line over a light one, no blend between.
    r = rule['rect']
    column = {shot.pixel(r[0] + 50, y) for y in range(r[1], r[3])}
    check(column == {(128, 128, 128), (255, 255, 255)},
          'rule colours %r' % column)
    # Labels start at their scaled places, in text of the scaled height.
    for name, (x, y) in LABELS.items():
        top = scaled((x, y))
        right = scaled(BUTTON)[0] if y + 14 > BUTTON[1] else size[0]
        area = p.client_rect(form, (top[0], top[1], right,
                                    top[1] + scaled((14,))[0]))
        ink = ink_box(shot, area, face)
        check(ink and ink[0] - area[0] <= 3 and ink[1] - area[1] <= 4,
              '%s drawn at %r in %r' % (name, ink, area))
        height = ink[3] - ink[1]
        check(height >= scaled((10,))[0], '%s text %d pixels high, expected '
              'a larger font' % (name, height))
        # Drawn at this size, stems come out in full ink; a stretched
        # bitmap would blur every one of them.
        if name == 'Label2':
            check((0, 0, 0) in {c for _, _, c in shot.pixels(ink)},
                  'Label2 has no solid black stroke')
    p.click_close_box(form)
    check(p.wait_exit() == 0, 'exit code is not 0')


def demo(args):
    # Not a test: the demo's run in its sample folder. On a display of the
    # user's the program is theirs to work; headless, the start button is
    # pressed and the window and the completion message are saved.
    p = Program(args, [])
    if not os.environ.get('GU_HEADLESS'):
        print('Started the program in %s on %s' % (p.folder,
                                                   os.environ['DISPLAY']))
        print('The program ended with code %d' % p.process.wait())
        return
    form = p.main_window()
    p.shot('demo.png', form['rect'])
    p.click_start(form)
    box, _ = p.settled_box('demo-complete.png')
    p.answer_box(box)
    check(p.wait_exit() == 0, 'exit code is not 0')
    print('No display: the window ran headless. Screenshots:')
    print('  %s (the window)' % os.path.join(args.shots, 'demo.png'))
    print('  %s (the completion message)' %
          os.path.join(args.shots, 'demo-complete.png'))


SCENARIOS = {f.__name__: f for f in (no_update_set, placement_hints,
                                     open_failure, happy_path,
                                     read_failure, close_before_start,
                                     layout, minimised_start, high_dpi,
                                     cut_pass_recovered, merged_before,
                                     refusal_shown, error_advice,
                                     merged_again, taken_out, cut_short_asked,
                                     dropped_sets, dropped_sets_one_declined,
                                     loose_files_dropped, deep_zip_dropped,
                                     rar_dropped,
                                     bad_zip_dropped, demo)}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('scenario', choices=sorted(SCENARIOS))
    ap.add_argument('program')
    ap.add_argument('probe')
    ap.add_argument('--work', required=True)
    ap.add_argument('--shots', required=True)
    ap.add_argument('--folder', help='run in this prepared folder')
    args = ap.parse_args()
    if args.folder:
        args.folder = os.path.abspath(args.folder)
    args.program = os.path.abspath(args.program)
    args.probe = os.path.abspath(args.probe)
    program = None
    try:
        SCENARIOS[args.scenario](args)
    except Failure as failure:
        print('FAIL %s: %s' % (args.scenario, failure))
        return 1
    finally:
        # A server left running would serve the next scenario half-dead.
        run(['wineserver', '-k'], capture_output=True)
        run(['wineserver', '-w'], capture_output=True)
    print('ok %s' % args.scenario)
    return 0


if __name__ == '__main__':
    sys.exit(main())
