// The page host's two sleeps, linked into each program as a JavaScript library
// (--js-library): the machine waits for the display frame at which something falls due, or
// for the browser's storage to have the files the program wrote. Both wake the program as the
// browser's own timers do, so a program that ends meanwhile ends the page's run properly.
mergeInto(LibraryManager.library, {
  // Input reached the host while the machine slept: it wakes at the next display frame.
  $zkFrameSleep: {input: false},
  zk_web_input__deps: ['$zkFrameSleep'],
  zk_web_input__sig: 'v',
  zk_web_input: function () { zkFrameSleep.input = true; },
  // Sleeps through display frames until the first one at which the wall clock has reached
  // `due` (nanoseconds of performance.now(), the host's wall clock), or the first one after
  // input arrived: a frame with nothing due costs the page no more than the browser's own
  // callback, and the machine is not rewound only to find it has nothing to do.
  zk_web_next_frame__deps: ['$callUserCallback', '$runtimeKeepalivePush', '$runtimeKeepalivePop',
                            '$zkFrameSleep'],
  zk_web_next_frame__sig: 'vd',
  zk_web_next_frame: function (due) {
    return Asyncify.handleSleep(function (wakeUp) {
      runtimeKeepalivePush();
      function frame(t) {
        // A page that has failed lets the machine sleep on: it stops where it stands.
        if (Module['zkStopped']) return;
        try {
          step(t);
        } catch (e) {
          // Anything thrown here would stop the machine for good with the page none the wiser:
          // the page stops the program and says so.
          if (Module['zkFailed']) Module['zkFailed'](e);
          else throw e;
        }
      }
      function step(t) {
        // The pacing as the test reads it: a display frame after one that drew nothing new
        // shows a picture twice; a gap of more than one and a half frames skipped one.
        var p = Module['zkPacing'];
        if (p) {
          if (p.frameAt !== undefined) {
            var gap = t - p.frameAt;
            if (gap > 1.5 * p.interval) p.skipped += Math.round(gap / p.interval) - 1;
            else if (p.drawnAt !== p.frameAt) p.repeated++;
          }
          p.frames++;
          p.frameAt = t;
        }
        // The same reading of the clock as the host's (whole nanoseconds, rounded down), so
        // a frame the host would find due is never slept through.
        if (!zkFrameSleep.input && Math.floor(performance.now() * 1e6) < due) {
          requestAnimationFrame(frame);
          return;
        }
        zkFrameSleep.input = false;
        if (p && p.woken) p.woken.push(p.frames);  // for the test: the frames the machine ran in
        runtimeKeepalivePop();
        callUserCallback(wakeUp);
      }
      requestAnimationFrame(frame);
    });
  },
  zk_web_keep_files__deps: ['$callUserCallback', '$runtimeKeepalivePush', '$runtimeKeepalivePop'],
  zk_web_keep_files__sig: 'v',
  zk_web_keep_files: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      if (!Module['zkKeepFiles']) return wakeUp();
      // Without storage the answer comes at once: then the program simply goes on.
      var asking = true, answered = false;
      runtimeKeepalivePush();
      Module['zkKeepFiles'](function () {
        runtimeKeepalivePop();
        if (asking) answered = true;
        else callUserCallback(wakeUp);
      });
      asking = false;
      if (answered) wakeUp();
    });
  },
});
