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

  function runProgram(program) {
    document.title = program.name + ' \u2014 Trainer kit';
    document.getElementById('what').textContent = program.summary;
    const canvas = element('canvas', {id: 'pc', width: 960, height: 480, tabindex: 0,
                                      'aria-label': 'the PC screen and the trainer board'});
    const status = element('div', {id: 'status', role: 'status'});
    const screenText = element('pre', {id: 'screen-text', 'aria-live': 'polite'});
    const textButton = element('button', {type: 'button'}, 'show the screen as text');
    textButton.onclick = () => document.body.classList.toggle('show-text');
    main.append(element('div', {id: 'run'}, canvas, status,
                        element('div', {class: 'buttons'}, textButton,
                                element('a', {href: 'index.html'}, 'back to the programs')),
                        screenText));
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
    window.Module = {
      thisProgram: program.name,
      noInitialRun: true,
      print: line => console.log(line),
      printErr: line => { console.warn(line); say(line); },
      kitPage: {
        draw(bytes, width, height) {
          context2d.putImageData(new ImageData(new Uint8ClampedArray(bytes), width, height), 0, 0);
        },
        showText(text) {
          screenText.textContent = text.split('\n').map(l => l.replace(/\s+$/, '')).join('\n').replace(/\n+$/, '\n');
        },
        tone(hz) { speaker.tone(hz); },
        giveTurn(wake) {
          wakeProgram = wake;
          turns.port2.postMessage(0);
        },
      },
      preRun: [() => {
        const FS = Module.FS;
        FS.mkdir('/kit');
        if (script !== null) FS.writeFile('/kit/script.txt', script);
        Module.ENV.KIT_PC_OPTIONS = encodeOptions(options);
        Module.ENV.HOME = '/home/student';
      }],
      onRuntimeInitialized: () => Module.callMain([]),
      // Every end of the program comes here, an exit before the machine
      // started included (the runtime's onExit misses those).
      quit: (code, toThrow) => {
        speaker.tone(0);
        if (!document.body.hasAttribute('data-exit')) {
          document.body.setAttribute('data-exit', String(code));
          if (!status.textContent) say(program.name + ' ended' + (code ? ' with exit code ' + code : ''));
        }
        throw toThrow;
      },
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
