// The page of the trainer kit: the chooser of programs, or one program
// running on the simulated board (index.html?program=NAME), optionally
// driven by a kit script on the virtual clock (&script=TEXT).
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const main = document.getElementById('main');

  function element(tag, attributes, ...children) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attributes || {})) e.setAttribute(k, v);
    for (const c of children) e.append(c);
    return e;
  }

  // The chooser: each family with its programs, a line about each, the help
  // behind a click.
  function showChooser() {
    const families = [];
    for (const p of kitCatalogue) {
      let f = families.find(x => x.name === p.family);
      if (!f) families.push(f = {name: p.family, programs: []});
      f.programs.push(p);
    }
    for (const f of families) {
      main.append(element('h2', {}, f.name));
      const list = element('ul', {class: 'programs'});
      for (const p of f.programs) {
        const help = element('details', {}, element('summary', {}, 'how it works'), element('pre', {}, p.help));
        list.append(element('li', {}, element('a', {href: '?program=' + encodeURIComponent(p.name)}, p.name),
                            ' \u2014 ' + p.summary + (p.module ? ' (board: ' + p.module + ')' : ''), help));
      }
      main.append(list);
    }
    main.append(element('p', {}, 'In a program: the keyboard is the PC\u2019s while the picture has the focus; ' +
                        'click and hold a switch to press it, click its latch box (or right-click) to latch it.'));
  }

  // The virtual PC's settings as the kit hands them to a program: records
  // NAME=LENGTH:VALUE, the length in bytes.
  function encodeOptions(options) {
    const bytes = s => new TextEncoder().encode(s).length;
    return options.map(([name, value]) => name + '=' + bytes(value) + ':' + value).join('');
  }

  // PC scan codes of the keys, by KeyboardEvent.code.
  const scanCodes = {
    Escape: 0x01, Digit1: 0x02, Digit2: 0x03, Digit3: 0x04, Digit4: 0x05, Digit5: 0x06, Digit6: 0x07, Digit7: 0x08,
    Digit8: 0x09, Digit9: 0x0A, Digit0: 0x0B, Minus: 0x0C, Equal: 0x0D, Backspace: 0x0E, Tab: 0x0F,
    KeyQ: 0x10, KeyW: 0x11, KeyE: 0x12, KeyR: 0x13, KeyT: 0x14, KeyY: 0x15, KeyU: 0x16, KeyI: 0x17, KeyO: 0x18,
    KeyP: 0x19, BracketLeft: 0x1A, BracketRight: 0x1B, Enter: 0x1C, KeyA: 0x1E, KeyS: 0x1F, KeyD: 0x20,
    KeyF: 0x21, KeyG: 0x22, KeyH: 0x23, KeyJ: 0x24, KeyK: 0x25, KeyL: 0x26, Semicolon: 0x27, Quote: 0x28,
    Backquote: 0x29, Backslash: 0x2B, IntlBackslash: 0x2B, KeyZ: 0x2C, KeyX: 0x2D, KeyC: 0x2E, KeyV: 0x2F,
    KeyB: 0x30, KeyN: 0x31, KeyM: 0x32, Comma: 0x33, Period: 0x34, Slash: 0x35, Space: 0x39,
    F1: 0x3B, F2: 0x3C, F3: 0x3D, F4: 0x3E, F5: 0x3F, F6: 0x40, F7: 0x41, F8: 0x42, F9: 0x43, F10: 0x44,
    F11: 0x57, F12: 0x58, Home: 0x47, ArrowUp: 0x48, PageUp: 0x49, ArrowLeft: 0x4B, ArrowRight: 0x4D,
    End: 0x4F, ArrowDown: 0x50, PageDown: 0x51, Insert: 0x52, Delete: 0x53,
    NumpadEnter: 0x1C, NumpadDivide: 0x35, NumpadMultiply: 0x37, NumpadSubtract: 0x4A, NumpadAdd: 0x4E,
  };
  // The keypad's own keys, which type digits while NumLock is on.
  const keypadKeys = {
    Numpad7: 0x47, Numpad8: 0x48, Numpad9: 0x49, Numpad4: 0x4B, Numpad5: 0x4C, Numpad6: 0x4D,
    Numpad1: 0x4F, Numpad2: 0x50, Numpad3: 0x51, Numpad0: 0x52, NumpadDecimal: 0x53,
  };
  const modShift = 1, modCtrl = 2, modAlt = 4, modNumLock = 8;

  // The speaker: a square wave while a tone sounds. The browser lets sound
  // start only after the user did something on the page.
  const speaker = {
    context: null, oscillator: null, gain: null, hz: 0,
    wake() {
      if (this.context || !window.AudioContext) return;
      this.context = new AudioContext();
      this.gain = this.context.createGain();
      this.gain.gain.value = 0;
      this.gain.connect(this.context.destination);
      this.oscillator = this.context.createOscillator();
      this.oscillator.type = 'square';
      this.oscillator.connect(this.gain);
      this.oscillator.start();
      this.tone(this.hz);
    },
    tone(hz) {
      this.hz = hz;
      if (!this.context) return;
      const now = this.context.currentTime;
      if (hz > 0) this.oscillator.frequency.setValueAtTime(hz, now);
      this.gain.gain.setValueAtTime(hz > 0 ? 0.08 : 0, now);
    },
  };

  // The demo machines of the installer and the customiser: their disks are
  // folders of /kit/data, kept in the browser's storage (IndexedDB), made
  // from the kit's copies in /kit/demo on the first start and whenever the
  // user starts afresh; what the program changed stays there from visit to
  // visit. Each disk is [the folder in /kit/data, the demo's folder or null
  // for a blank disk].
  const demoMachines = {
    zqinst: {drives: {C: [['zqinst', 'zqinst']]}},
    install: {drives: {
      A: [['install/dist1', 'install/disk1'], ['install/dist2', 'install/disk2'], ['install/dist3', 'install/disk3']],
      B: [['install/work1', null], ['install/work2', null], ['install/work3', null]],
      C: [['install/hd', 'install/old15']],
    }, commands: [['UNPACK.COM', 'unpack'], ['WHELP.COM', 'whelp'], ['CFGMOVER.EXE', 'cfgmover']]},
  };
  const dataDir = '/kit/data';

  function copyTree(FS, from, to) {
    FS.mkdir(to);
    for (const name of FS.readdir(from)) {
      if (name === '.' || name === '..') continue;
      const source = from + '/' + name, target = to + '/' + name;
      const stat = FS.stat(source);
      if (FS.isDir(stat.mode)) {
        copyTree(FS, source, target);
      } else {
        FS.writeFile(target, FS.readFile(source));
        FS.utime(target, stat.mtime.getTime(), stat.mtime.getTime());
      }
    }
  }

  function removeTree(FS, path) {
    for (const name of FS.readdir(path)) {
      if (name === '.' || name === '..') continue;
      const child = path + '/' + name;
      if (FS.isDir(FS.stat(child).mode)) removeTree(FS, child); else FS.unlink(child);
    }
    FS.rmdir(path);
  }

  function exists(FS, path) {
    return FS.analyzePath(path).exists;
  }

  // Makes the machine's disks that are not there (all of them, afresh);
  // gives the --drive options for them.
  function makeDemoMachine(FS, machine, afresh) {
    const options = [];
    for (const [letter, disks] of Object.entries(machine.drives)) {
      for (const [folder, demo] of disks) {
        const path = dataDir + '/' + folder;
        if (afresh && exists(FS, path)) removeTree(FS, path);
        if (exists(FS, path)) continue;
        const parent = path.substring(0, path.lastIndexOf('/'));
        if (!exists(FS, parent)) FS.mkdirTree(parent);
        if (demo) copyTree(FS, '/kit/demo/' + demo, path); else FS.mkdir(path);
      }
      options.push(['drive', letter + '=' + disks.map(([folder]) => dataDir + '/' + folder).join(',')]);
    }
    // The page's own stand-ins for the distribution's programs.
    for (const [name, command] of machine.commands || []) options.push(['exec', name + '=' + command]);
    return options;
  }

  // The demo machines' disks in the browser's storage: an IndexedDB store
  // of every file and folder under /kit/data by its path, with its mode,
  // time and bytes. A save compares the bytes too, not only the times:
  // DOS programs put back a file's date after changing it.
  const storage = {
    db: null,
    saved: new Map(),  // path: what the store holds for it
    open() {
      return new Promise((resolve, reject) => {
        const request = indexedDB.open('kit-demo-machines', 1);
        request.onupgradeneeded = () => request.result.createObjectStore('files');
        request.onsuccess = () => resolve(this.db = request.result);
        request.onerror = () => reject(request.error);
      });
    },
    transaction(mode, work) {
      return new Promise((resolve, reject) => {
        const t = this.db.transaction('files', mode);
        work(t.objectStore('files'));
        t.oncomplete = resolve;
        t.onerror = t.onabort = () => reject(t.error);
      });
    },
    // Puts what the store holds under `root` into the file system, or,
    // `afresh`, only learns what it holds (the next save replaces it).
    async load(FS, root, afresh) {
      const entries = [];
      await this.transaction('readonly', store => {
        const request = store.openCursor();
        request.onsuccess = () => {
          const cursor = request.result;
          if (!cursor) return;
          entries.push([cursor.key, cursor.value]);
          cursor.continue();
        };
      });
      entries.sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
      for (const [path, entry] of entries) {
        if (!path.startsWith(root + '/')) continue;
        this.saved.set(path, entry);
        if (afresh) continue;
        if (entry.contents === null) {
          if (!exists(FS, path)) FS.mkdirTree(path);
        } else {
          const parent = path.substring(0, path.lastIndexOf('/'));
          if (!exists(FS, parent)) FS.mkdirTree(parent);
          FS.writeFile(path, entry.contents);
          FS.utime(path, entry.mtime, entry.mtime);
        }
      }
    },
    // Stores what changed under `root`, and forgets what is gone.
    async save(FS, root) {
      const now = new Map();
      const walk = path => {
        for (const name of FS.readdir(path)) {
          if (name === '.' || name === '..') continue;
          const child = path + '/' + name, stat = FS.stat(child);
          if (FS.isDir(stat.mode)) {
            now.set(child, {mode: stat.mode, mtime: 0, contents: null});
            walk(child);
          } else if (FS.isFile(stat.mode)) {
            now.set(child, {mode: stat.mode, mtime: stat.mtime.getTime(), contents: FS.readFile(child)});
          }
        }
      };
      walk(root);
      const same = (a, b) => a && b && a.mtime === b.mtime && (a.contents === null) === (b.contents === null) &&
          (a.contents === null || (a.contents.length === b.contents.length && a.contents.every((v, i) => v === b.contents[i])));
      const changed = [...now].filter(([path, entry]) => !same(entry, this.saved.get(path)));
      const gone = [...this.saved.keys()].filter(path => path.startsWith(root + '/') && !now.has(path));
      if (!changed.length && !gone.length) return;
      await this.transaction('readwrite', store => {
        for (const [path, entry] of changed) store.put(entry, path);
        for (const path of gone) store.delete(path);
      });
      for (const [path, entry] of changed) this.saved.set(path, entry);
      for (const path of gone) this.saved.delete(path);
    },
  };

  function runProgram(program) {
    document.title = program.name + ' \u2014 Trainer kit';
    document.getElementById('what').textContent = program.summary;
    const canvas = element('canvas', {id: 'pc', width: 960, height: 480, tabindex: 0,
                                      'aria-label': 'the PC screen and the trainer board'});
    const status = element('div', {id: 'status', role: 'status'});
    const screenText = element('pre', {id: 'screen-text', 'aria-live': 'polite'});
    const textButton = element('button', {type: 'button'}, 'show the screen as text');
    textButton.onclick = () => document.body.classList.toggle('show-text');
    const buttons = element('div', {class: 'buttons'}, textButton);
    const machine = demoMachines[program.name];
    if (machine) {
      const afreshButton = element('button', {type: 'button', id: 'afresh'}, 'start afresh');
      afreshButton.title = 'put the demo machine\'s disks back as on the first start';
      afreshButton.onclick = () => {
        if (!confirm('Put the demo machine back as it was on the first start? What the program changed is lost.'))
          return;
        const again = new URLSearchParams(location.search);
        again.set('afresh', '1');
        location.search = again.toString();
      };
      buttons.append(afreshButton);
    }
    buttons.append(element('a', {href: 'index.html'}, 'back to the programs'));
    main.append(element('div', {id: 'run'}, canvas, status, buttons, screenText));
    const context2d = canvas.getContext('2d');
    canvas.focus();

    let wakeProgram = null;
    const turns = new MessageChannel();
    turns.port1.onmessage = () => {
      const wake = wakeProgram;
      wakeProgram = null;
      if (wake) wake();
    };

    const script = params.get('script');
    const options = [];
    if (script !== null) options.push(['script', '/kit/script.txt']);
    if (program.module) options.push(['program-module', program.module]);
    if (program.consoleWindow) options.push(['program-console-window', '1']);
    if (program.idle) options.push(['program-idle', program.idle]);

    const say = line => { status.textContent = line; };
    // What the run changed on the demo machine's disks goes to the browser's
    // storage every few seconds and at the end, one save at a time.
    let saving = false, saveAgain = false, savedThen = null;
    const save = then => {
      if (then) savedThen = then;
      if (saving) {
        saveAgain = true;
        return;
      }
      saving = true;
      storage.save(Module.FS, dataDir + '/' + program.name).catch(error => error).then(error => {
        saving = false;
        if (error) say('kit: cannot keep the demo machine in the browser\'s storage: ' + error);
        if (saveAgain) {
          saveAgain = false;
          save();
        } else if (savedThen) {
          const done = savedThen;
          savedThen = null;
          done();
        }
      });
    };
    let endedWith = null;
    const ended = code => {
      document.body.setAttribute('data-exit', String(code));
      if (!status.textContent) say(program.name + ' ended' + (code ? ' with exit code ' + code : ''));
    };
    window.Module = {
      thisProgram: program.name,
      locateFile: path => 'programs/' + path,
      noInitialRun: true,
      print: line => console.log(line),
      printErr: line => { console.warn(line); say(line); },
      kitPage: {
        draw(bytes, width, height) {
          // The page is interactive from its first picture on.
          if (!performance.getEntriesByName('kit-first-picture').length) performance.mark('kit-first-picture');
          context2d.putImageData(new ImageData(new Uint8ClampedArray(bytes), width, height), 0, 0);
        },
        showText(text) {
          screenText.textContent = text.split('\n').map(l => l.replace(/\s+$/, '')).join('\n').replace(/\n+$/, '\n');
        },
        tone(hz) { speaker.tone(hz); },
        ended(code) {
          if (endedWith !== null) return;
          endedWith = code;
          performance.mark('kit-program-ended');
          speaker.tone(0);
          // data-exit says the run is over: only once what it saved is kept.
          if (machine) save(() => ended(code)); else ended(code);
        },
        giveTurn(wake) {
          wakeProgram = wake;
          turns.port2.postMessage(0);
        },
      },
      preRun: [() => {
        const FS = Module.FS;
        if (!exists(FS, '/kit')) FS.mkdir('/kit');
        if (script !== null) FS.writeFile('/kit/script.txt', script);
        Module.ENV.HOME = '/home/student';
        if (!machine) {
          Module.ENV.KIT_PC_OPTIONS = encodeOptions(options);
          return;
        }
        FS.mkdirTree(dataDir);
        Module.addRunDependency('demo machine');
        const afresh = params.get('afresh') === '1';
        storage.open().then(() => storage.load(FS, dataDir + '/' + program.name, afresh)).catch(error => error)
            .then(error => {
          if (error) say('kit: the browser\'s storage cannot be read: ' + error);
          options.push(...makeDemoMachine(FS, machine, afresh));
          Module.ENV.KIT_PC_OPTIONS = encodeOptions(options);
          if (afresh) {
            params.delete('afresh');
            history.replaceState(null, '', '?' + params.toString());
          }
          save(() => Module.removeRunDependency('demo machine'));
          setInterval(() => save(), 3000);
        });
      }],
      // main runs as an asynchronous call: it returns to the page at each
      // sleep, and its end, however late, ends the program.
      onRuntimeInitialized: () => {
        const name = new TextEncoder().encode(program.name + '\0');
        const argv = Module._malloc(8 + name.length);
        Module.HEAPU8.set(name, argv + 8);
        Module.HEAP32[argv >> 2] = argv + 8;
        Module.HEAP32[(argv >> 2) + 1] = 0;
        performance.mark('kit-program-started');
        Promise.resolve(Module.ccall('main', 'number', ['number', 'number'], [1, argv], {async: true}))
            .then(code => Module._kit_web_exit(code), () => {});
      },
      // An end before the machine was built (a bad option); the machine
      // tells kitPage.ended of every later one.
      onExit: code => Module.kitPage.ended(code),
    };

    // The keyboard belongs to the program while the picture has the focus.
    canvas.addEventListener('keydown', e => {
      speaker.wake();
      let scan = scanCodes[e.code], modifiers = 0;
      if (scan === undefined && keypadKeys[e.code] !== undefined) {
        scan = keypadKeys[e.code];
        if (e.getModifierState('NumLock')) modifiers |= modNumLock;
      }
      if (scan === undefined) return;
      if (e.shiftKey) modifiers |= modShift;
      if (e.ctrlKey) modifiers |= modCtrl;
      if (e.altKey) modifiers |= modAlt;
      e.preventDefault();
      Module._kit_web_key(scan, modifiers);
    });
    const at = e => {
      const r = canvas.getBoundingClientRect();
      return [Math.floor((e.clientX - r.left) * canvas.width / r.width),
              Math.floor((e.clientY - r.top) * canvas.height / r.height)];
    };
    canvas.addEventListener('pointermove', e => {
      if (Module._kit_web_mouse) Module._kit_web_mouse(...at(e));
    });
    canvas.addEventListener('pointerdown', e => {
      speaker.wake();
      canvas.focus();
      canvas.setPointerCapture(e.pointerId);
      if (Module._kit_web_button) Module._kit_web_button(...at(e), 1, e.button === 2 ? 1 : 0);
      e.preventDefault();
    });
    canvas.addEventListener('pointerup', e => {
      if (Module._kit_web_button) Module._kit_web_button(...at(e), 0, e.button === 2 ? 1 : 0);
    });
    canvas.addEventListener('contextmenu', e => e.preventDefault());

    const code = element('script', {src: 'programs/' + encodeURIComponent(program.name) + '.js'});
    code.onerror = () => say('cannot load ' + program.name + ': the web build has not made it');
    document.body.append(code);
  }

  const name = params.get('program');
  if (name === null) {
    showChooser();
  } else {
    const program = kitCatalogue.find(p => p.name === name);
    if (program) {
      runProgram(program);
    } else {
      main.append(element('p', {role: 'alert'}, 'No program ' + JSON.stringify(name) + ' in the kit. '),
                  element('a', {href: 'index.html'}, 'The programs'));
      document.body.setAttribute('data-exit', '2');
    }
  }
})();
