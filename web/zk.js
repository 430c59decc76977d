// The page of one program (body data-program): loads it into the canvas, shows its closing
// line when it ends, and runs a script of the headless format when the address gives one:
//   zkgame.html?script=<the script's text, URL-encoded>   or   ?scripturl=<a file's URL>
// A scripted run leaves window.zkResult: {status, stdout, stderr, files: {name: base64}}.
// With ?record the session's keys are written as such a script, offered when the run ends
// (window.zkRecording holds its text), for the headless host to replay.
(function () {
  'use strict';
  var program = document.body.dataset.program;
  var canvas = document.getElementById('canvas');
  var statusLine = document.getElementById('status');
  var closing = document.getElementById('closing');
  var outputs = document.getElementById('outputs');
  var params = new URLSearchParams(location.search);
  var stdout = [], stderr = [];
  var shots = 0;
  window.zkState = 'loading';

  function say(text) { statusLine.textContent = text; }

  function base64(bytes) {
    var s = '';
    for (var i = 0; i < bytes.length; i += 0x8000)
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }

  function download(name, blob) {
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    a.textContent = name;
    return a;
  }

  // The screen as the page shows it, 4:3 and sharp, as a PNG.
  function screenshot() {
    var big = document.createElement('canvas');
    big.width = 1280;
    big.height = 960;
    var ctx = big.getContext('2d');
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(canvas, 0, 0, big.width, big.height);
    big.toBlob(function (blob) {
      shots++;
      download(program + '-' + String(shots).padStart(4, '0') + '.png', blob).click();
    });
  }

  function fullscreen() {
    var box = document.getElementById('screen');
    if (document.fullscreenElement) document.exitFullscreen();
    else if (box.requestFullscreen) box.requestFullscreen();
  }

  // Alt+Enter belongs to the page, as it belongs to the window on the desktop.
  window.addEventListener('keydown', function (e) {
    if (e.code === 'Enter' && e.altKey && !e.repeat) {
      e.preventDefault();
      fullscreen();
    }
  }, true);
  // A page closed or reloaded right after a save still hands it to the browser's storage.
  window.addEventListener('pagehide', function () {
    if (window.zkState === 'running' && Module.zkPersist) Module.zkPersist(true);
  });
  function button(id, action) {
    var b = document.getElementById(id);
    b.addEventListener('click', function () { b.blur(); action(); });
  }
  button('fullscreen', fullscreen);
  button('shot', screenshot);
  button('quit', function () { if (window.Module && Module._zk_web_close) Module._zk_web_close(); });

  function ended(status) {
    if (window.zkState === 'ended') return;
    window.zkState = 'ended';
    window.zkExitStatus = status;
    var lines = stdout.slice();
    while (lines.length && lines[lines.length - 1].trim() === '') lines.pop();
    closing.textContent = lines.join('\n');
    var text = program + ' has ended (exit code ' + status + ').';
    if (stderr.length) text += '\n' + stderr.join('\n');
    say(text + ' Reload the page to start it again.');
    if (recording) {
      try {
        window.zkRecording = Module.FS.readFile('/zk-record.txt', {encoding: 'utf8'});
        outputs.appendChild(download(program + '-session.txt',
                                     new Blob([window.zkRecording], {type: 'text/plain'})));
      } catch (e) {}
    }
    if (Module.zkScript != null) {
      var files = Module.zkOutputFiles ? Module.zkOutputFiles() : {};
      var result = {status: status, stdout: stdout, stderr: stderr, files: {}};
      Object.keys(files).sort().forEach(function (name) {
        result.files[name] = base64(files[name]);
        outputs.appendChild(download(name, new Blob([files[name]])));
      });
      window.zkResult = result;
      // The canvas shows the script's last shot: a scripted run draws nothing as it goes.
      var last = null;
      Module.zkScript.split('\n').forEach(function (line) {
        var m = /^\s*shot\s+(\S+)/.exec(line);
        if (m && files[m[1]]) last = files[m[1]];
      });
      if (last && window.createImageBitmap) {
        createImageBitmap(new Blob([last], {type: 'image/png'})).then(function (picture) {
          canvas.width = picture.width;
          canvas.height = picture.height;
          canvas.getContext('2d').drawImage(picture, 0, 0);
        });
      }
    }
  }

  var recording = params.has('record');

  function start(script) {
    var args = script != null ? ['--headless', '/zk-script.txt'] : [];
    if (recording) args.push('--record', '/zk-record.txt');
    window.Module = {
      canvas: canvas,
      arguments: args,
      zkScript: script,
      print: function (line) { stdout.push(line); console.log(line); },
      printErr: function (line) { stderr.push(line); console.warn(line); },
      setStatus: function (text) { if (text) say(text); },
      zkStarted: function () {
        window.zkState = 'running';
        say('');
        canvas.focus();
      },
      onExit: ended,
      onAbort: function (what) { stderr.push(String(what)); ended(-1); },
    };
    if (script != null) {
      window.zkState = 'running';
      say('Running the script…');
    }
    var s = document.createElement('script');
    s.src = program + '.js';
    s.onerror = function () { say(program + '.js cannot be loaded: build the pages with make web.'); };
    document.body.appendChild(s);
  }

  if (params.has('script')) {
    start(params.get('script'));
  } else if (params.has('scripturl')) {
    fetch(params.get('scripturl'))
      .then(function (r) { if (!r.ok) throw new Error(r.status + ' ' + r.statusText); return r.text(); })
      .then(start, function (e) { say('The script cannot be fetched: ' + e.message); });
  } else {
    start(null);
  }
})();
