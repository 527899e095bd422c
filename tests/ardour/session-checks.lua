-- What both session scripts share: their checks, the audio engine they run
-- on, and letting sound through it.
--
-- dofile'd by new-session.lua and reopened-session.lua.

function check (condition, message)
    if not condition then error ("ardour-test: " .. message, 0) end
    print ("ardour-test: " .. message)
end

-- Ardour's own dummy audio backend: it runs the session's audio on a thread
-- of Ardour's, with no sound card and no audio server between Ardour and
-- the plug-ins. (A JACK 1.9.21 server loses step with Ardour 7.3 now and
-- then, on its port-name metadata requests, and closes the connection, after
-- which the session plays silence.)
function useDummyBackend ()
    local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
    assert (not backend:isnil (), "ardour-test: Ardour's dummy audio backend is missing")
end

function checkEngineRuns ()
    check (AudioEngine:current_backend_name () == "Dummy" and AudioEngine:running () and Session:sample_rate () == 48000,
           "Ardour runs the session on its dummy backend at 48 kHz")
end

-- Lets the given seconds of sound through the session: waits until the
-- backend has processed that much audio. A busy machine slows the backend
-- down, and the meters rise and fall with the audio they meter, not with
-- the clock.
function letThrough (seconds)
    local target = AudioEngine:processed_samples () + seconds * Session:sample_rate ()
    local deadline = os.time () + 60
    while AudioEngine:processed_samples () < target do
        if os.time () > deadline then
            error (string.format ("ardour-test: the audio engine let through less than %.1f s of sound in a minute", seconds), 0)
        end
        ARDOUR.LuaAPI.usleep (10000)
    end
end
