// The page host's two sleeps, linked into each program as a JavaScript library
// (--js-library): the machine waits for the next display frame, or for the browser's storage
// to have the files the program wrote. Both wake the program as the browser's own timers do,
// so a program that ends meanwhile ends the page's run properly.
mergeInto(LibraryManager.library, {
  zk_web_next_frame__deps: ['$callUserCallback', '$runtimeKeepalivePush', '$runtimeKeepalivePop'],
  zk_web_next_frame__sig: 'v',
  zk_web_next_frame: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      runtimeKeepalivePush();
      requestAnimationFrame(function (t) {
        runtimeKeepalivePop();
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
        callUserCallback(wakeUp);
      });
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
