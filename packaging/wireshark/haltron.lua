-- Haltron session recordings: telegrams between the service program and a
-- lift controller, in pcap files of the user link type 147 (DLT_USER0).
--
-- Each packet: version, direction, route, group member, outcome, length
-- (two bytes, high first), then the telegram. A request that ended without
-- an answer has a record in the answer's place holding the request again.

local proto = Proto("haltron", "Haltron session recording")

local directions = { [0] = "session", [1] = "to controller", [2] = "from controller" }
local routes = { [0] = "unknown", [1] = "401 cable", [2] = "framed", [3] = "network" }
local outcomes = { [0] = "sent", [1] = "answer", [2] = "refused", [3] = "dropped", [4] = "timed out" }

local f = {
    version = ProtoField.uint8("haltron.version", "Version", base.DEC),
    direction = ProtoField.uint8("haltron.direction", "Direction", base.DEC, directions),
    route = ProtoField.uint8("haltron.route", "Route", base.DEC, routes),
    member = ProtoField.uint8("haltron.member", "Group member", base.DEC, { [255] = "none" }),
    outcome = ProtoField.uint8("haltron.outcome", "Outcome", base.DEC, outcomes),
    length = ProtoField.uint16("haltron.length", "Telegram length", base.DEC),
    telegram = ProtoField.bytes("haltron.telegram", "Telegram"),
    prefix = ProtoField.uint8("haltron.prefix_member", "Group prefix F0 10 70, member", base.DEC),
    name = ProtoField.string("haltron.name", "Telegram name"),
    session = ProtoField.string("haltron.session", "Session"),
    request_in = ProtoField.framenum("haltron.request_in", "Request in", base.NONE),
    answer_in = ProtoField.framenum("haltron.answer_in", "Answer in", base.NONE),
    state = ProtoField.string("haltron.state", "State"),
    state_index = ProtoField.uint8("haltron.state_index", "State index", base.DEC),
    direction_of_travel = ProtoField.string("haltron.travel", "Direction of travel"),
    floor = ProtoField.uint8("haltron.floor", "Floor", base.DEC),
    target = ProtoField.uint8("haltron.target", "Target floor", base.DEC, { [255] = "none" }),
    safety = ProtoField.string("haltron.safety", "Safety circuit"),
    doors = ProtoField.string("haltron.doors", "Doors and drive"),
    mode = ProtoField.string("haltron.mode", "Operating mode"),
    fault_code = ProtoField.string("haltron.fault_code", "Fault code"),
    fault_time = ProtoField.string("haltron.fault_time", "Fault time"),
    counter = ProtoField.uint32("haltron.counter", "Counter value", base.DEC),
    hours = ProtoField.string("haltron.hours", "Operating time"),
    text = ProtoField.string("haltron.text", "Text"),
    status = ProtoField.uint8("haltron.status", "Status", base.HEX),
    lamps = ProtoField.string("haltron.lamps", "Registered calls"),
    key = ProtoField.uint8("haltron.key", "Display key", base.HEX),
}
proto.fields = {}
for _, field in pairs(f) do table.insert(proto.fields, field) end

local failure_expert = ProtoExpert.new("haltron.failure", "Request ended without answer",
    expert.group.RESPONSE_CODE, expert.severity.WARN)
local unanswered_expert = ProtoExpert.new("haltron.no_answer", "Answer of another kind than asked",
    expert.group.MALFORMED, expert.severity.NOTE)
proto.experts = { failure_expert, unanswered_expert }

-- Telegram names by their first bytes (after any group prefix); F2 55 and
-- F3 55 reads share their names.
local names = {
    ["F100"] = "hello", ["F101"] = "software version", ["F10B"] = "memory read",
    ["F123"] = "search trip", ["F125"] = "clear fault log",
    ["F126"] = "address lock state", ["F127"] = "address lock on", ["F128"] = "address lock off",
    ["F131"] = "fault count", ["F133"] = "controller time", ["F135"] = "controller date",
    ["F13A"] = "switch-off state", ["F13B"] = "switch off", ["F13C"] = "switch on",
    ["F140"] = "trip counter", ["F142"] = "operating hours", ["F154"] = "statistics block",
    ["F160"] = "lift state",
    ["F105"] = "parameter set: select", ["F107"] = "parameter set: size", ["F10E"] = "parameter set: suspend",
    ["F10F"] = "parameter set: prepare", ["F110"] = "controller reset", ["F146"] = "parameter set: stop group",
    ["F147"] = "parameter set: finish group", ["F148"] = "parameter set: read packet",
    ["F14A"] = "parameter set: write end", ["FF49"] = "parameter set: write packet",
    ["5501"] = "top floor", ["5507"] = "fault record", ["5509"] = "maintenance bits",
    ["5512"] = "installation code", ["5514"] = "telephone number", ["551A"] = "floor configuration",
    ["551B"] = "group address", ["551C"] = "acknowledge lamps", ["5521"] = "ports",
    ["5505"] = "display update", ["5506"] = "whole display", ["F253"] = "display key",
    ["F504"] = "memory address", ["F534"] = "set time", ["F536"] = "set date", ["F5551E"] = "call",
    ["FF5511"] = "write installation code", ["FF5513"] = "write telephone number",
    ["F33D"] = "test trips", ["C100"] = "group controller hello", ["F0105B"] = "group size",
    ["F3010203"] = "queue test",
}

local function hexkey(tvb, from, count)
    local out = {}
    for i = 0, count - 1 do
        if from + i >= tvb:len() then break end
        out[#out + 1] = string.format("%02X", tvb(from + i, 1):uint())
    end
    return table.concat(out)
end

-- The command's name from the telegram at offset from; nil when unknown.
local function telegram_name(tvb, from)
    local n = tvb:len() - from
    if n < 1 then return nil end
    for count = math.min(n, 4), 2, -1 do
        local key = hexkey(tvb, from, count)
        if names[key] then return names[key] end
    end
    if n >= 3 then
        local b0, b1 = tvb(from, 1):uint(), tvb(from + 1, 1):uint()
        if (b0 == 0xF2 or b0 == 0xF3) and b1 == 0x55 then return names["55" .. hexkey(tvb, from + 2, 1)] end
    end
    return nil
end

-- b0 + 16 b1 + 256 b2 + 4096 b3 of four nibble bytes, as the controller counts.
local function nibbles(tvb, pos)
    local v = 0
    for i = 3, 0, -1 do
        local b = 0
        if pos + i < tvb:len() then b = tvb(pos + i, 1):uint() end
        v = v * 16 + b
    end
    return v % 65536
end

local function byte(tvb, pos)
    if pos < tvb:len() then return tvb(pos, 1):uint() end
    return 0
end

-- Wireshark's Lua is 5.2: no integer division or bit operators of its own.
local function idiv(a, b) return math.floor(a / b) end
local band, rshift = bit32.band, bit32.rshift

local state_texts = { [0] = "Normalbetrieb", "Inspektion", "Rückholsteuerung", "Brandfallsteuerung",
    "Außer Betrieb", "Vorzugsfahrt", "Evakuierung", "Notstromfahrt" }
local safety_texts = { [0] = "geschlossen", "Notendschalter offen", "Nothalt Schachtgrube",
    "Fangvorrichtung ausgelöst", "Geschwindigkeitsbegrenzer", "Schachttür offen", "Riegelkontakt offen",
    "Kabinentür offen", "Nothalt Kabine", "Schlaffseilschalter", "Inspektionsschalter" }
local mode_texts = { [0] = "Normal", "Fernabschaltung", "LSU", "Störmeldezeit abgelaufen", "Nothalt im Schacht",
    "Riegelstörung", "Zwangshalt", "Zonenfehler" }
local travel_texts = { [0] = "keine Richtung", "Richtung-AUF", "Richtung-AB", "" }
local door_a = { [0] = "Tür.A-ist-zu", "Tür.A-fährt-auf", "Tür.A-fährt-zu", "Tür.A-ist-auf" }
local door_b = { [0] = "Tür.B-ist-zu", "Tür.B-fährt-auf", "Tür.B-fährt-zu", "Tür.B-ist-auf" }
local drive = { [0] = "Antrieb-ist-aus", "Antrieb-AUF", "Antrieb-AB", "" }
local categories = { [0] = "MN", "ED", "RD", "IP", "KB", "TA", "BG", "NC", [16] = "GST", [30] = "KOP/INFO[30]" }

local function time_text(code)
    local s = code * 2
    return string.format("%02d:%02d:%02d", idiv(s, 3600), idiv(s % 3600, 60), s % 60)
end

-- Day 1 is 1 January 2000; outside 2000..2099 the controller's "?? ?? ??".
local function date_text(code)
    if code == 0 then return "?? ?? ??" end
    local z = 10957 + code - 1 + 719468  -- days from 0000-03-01
    local era = idiv(z, 146097)
    local doe = z - era * 146097
    local yoe = idiv(doe - idiv(doe, 1460) + idiv(doe, 36524) - idiv(doe, 146096), 365)
    local y = yoe + era * 400
    local doy = doe - (365 * yoe + idiv(yoe, 4) - idiv(yoe, 100))
    local mp = idiv(5 * doy + 2, 153)
    local d = doy - idiv(153 * mp + 2, 5) + 1
    local m = mp < 10 and mp + 3 or mp - 9
    if m <= 2 then y = y + 1 end
    if y > 2099 then return "?? ?? ??" end
    return string.format("%02d.%02d.%02d", d, m, y % 100)
end

local function printable(tvb, from, count)
    local out = {}
    for i = from, math.min(tvb:len(), from + count) - 1 do
        local b = tvb(i, 1):uint()
        out[#out + 1] = (b >= 32 and b < 128) and string.char(b) or "."
    end
    return (table.concat(out):gsub("^[%s%.]+", ""):gsub("[%s%.]+$", ""))
end

-- The answer's fields, by the name of the request it answers. Returns a summary for the info column.
local function decode_answer(name, tvb, from, tree)
    local n = tvb:len() - from
    local first = byte(tvb, from)
    if name == "lift state" and first ~= 0 and n >= 3 then
        local st = byte(tvb, from + 1)
        local floor = byte(tvb, from + 2)
        local text = state_texts[band(st, 7)]
        tree:add(f.state, tvb(from + 1, 1), text)
        tree:add(f.state_index, tvb(from + 1, 1), band(st, 7))
        tree:add(f.direction_of_travel, tvb(from + 1, 1), travel_texts[band(rshift(st, 3), 3)] ..
            (band(st, 0x20) ~= 0 and ", Adr-gesperrt" or ", Adr-frei"))
        tree:add(f.floor, tvb(from + 2, 1))
        if n >= 4 then tree:add(f.target, tvb(from + 3, 1)) end
        if n >= 5 and byte(tvb, from + 4) < 11 then tree:add(f.safety, tvb(from + 4, 1), safety_texts[byte(tvb, from + 4)]) end
        if n >= 6 then
            local d = byte(tvb, from + 5)
            local text = door_a[band(d, 3)] .. ", " .. door_b[band(rshift(d, 2), 3)] .. ", " .. drive[band(rshift(d, 4), 3)]
            if band(d, 0x40) ~= 0 then text = text .. ", Vollast!" end
            tree:add(f.doors, tvb(from + 5, 1), text)
        end
        if n >= 7 then tree:add(f.mode, tvb(from + 6, 1), mode_texts[band(byte(tvb, from + 6), 7)]) end
        return string.format("%s, floor %d", text, floor)
    elseif name == "fault record" and first == 0xF7 and n >= 8 then
        local cat = categories[byte(tvb, from + 1)] or printable(tvb, from + 1, 3)
        local code = string.format("%s-.%03d (%03d)", cat, byte(tvb, from + 2), byte(tvb, from + 3))
        local date = byte(tvb, from + 4) + 256 * byte(tvb, from + 5)
        local time = byte(tvb, from + 6) + 256 * byte(tvb, from + 7)
        local when = time_text(time) .. "  " .. date_text(date)
        tree:add(f.fault_code, tvb(from + 1, 3), code)
        tree:add(f.fault_time, tvb(from + 4, 4), when)
        return code .. " " .. when
    elseif (name == "trip counter") and first == 0xF8 and n >= 9 then
        local v = nibbles(tvb, from + 1) * 10000 + nibbles(tvb, from + 5)
        tree:add(f.counter, tvb(from + 1, 8), v)
        return "trips " .. v
    elseif name == "operating hours" and first == 0xF8 and n >= 9 then
        local h, s = nibbles(tvb, from + 1), nibbles(tvb, from + 5)
        local text = string.format("%d h %d min %d s", h, idiv(s, 60), s % 60)
        tree:add(f.hours, tvb(from + 1, 8), text)
        return text
    elseif (name == "fault count" or name == "controller time" or name == "controller date" or name == "memory address")
        and first == 0xF4 and n >= 5 then
        local v = nibbles(tvb, from + 1)
        tree:add(f.counter, tvb(from + 1, 4), v)
        if name == "controller time" then tree:add(f.text, tvb(from + 1, 4), time_text(v)); return time_text(v) end
        if name == "controller date" then tree:add(f.text, tvb(from + 1, 4), date_text(v)); return date_text(v) end
        return tostring(v)
    elseif (name == "software version" or name == "installation code" or name == "telephone number")
        and first == 0xFF and n >= 2 then
        local text = printable(tvb, from + 1, 15)
        tree:add(f.text, tvb(from + 1, n - 1), text)
        return '"' .. text .. '"'
    elseif name == "acknowledge lamps" and first == 0xF9 and n >= 3 then
        local calls = {}
        for floor = 0, 7 do
            local b = byte(tvb, from + 2 + floor)
            if b ~= 0 then calls[#calls + 1] = string.format("%d:%02X", floor, b) end
        end
        local text = #calls > 0 and table.concat(calls, " ") or "none"
        tree:add(f.lamps, tvb(from + 1, n - 1), text)
        return "calls " .. text
    elseif first == 0xF1 and n == 2 then
        tree:add(f.status, tvb(from + 1, 1))
        return string.format("status %02X", byte(tvb, from + 1))
    end
    return nil
end

-- Per capture: the request each answer belongs to, and back.
local request_of, answer_of, request_bytes, last_request = {}, {}, {}, nil

function proto.init()
    request_of, answer_of, request_bytes, last_request = {}, {}, {}, nil
end

function proto.dissector(tvb, pinfo, root)
    if tvb:len() < 8 then return 0 end
    pinfo.cols.protocol = "Haltron"
    local tree = root:add(proto, tvb(), "Haltron session recording")
    local length = tvb(6, 2):uint()
    tree:add(f.version, tvb(0, 1))
    tree:add(f.direction, tvb(1, 1))
    tree:add(f.route, tvb(2, 1))
    tree:add(f.member, tvb(3, 1))
    tree:add(f.outcome, tvb(4, 1))
    tree:add(f.length, tvb(6, 2))
    local dir, outcome = tvb(1, 1):uint(), tvb(4, 1):uint()
    local data_len = math.min(length, tvb:len() - 8)
    if data_len <= 0 then
        pinfo.cols.info = (directions[dir] or "?") .. ", empty"
        return tvb:len()
    end
    local data = tvb(8, data_len):tvb()
    tree:add(f.telegram, tvb(8, data_len))

    if dir == 0 then
        local text = data:raw():gsub("\n", "  ")
        tree:add(f.session, tvb(8, data_len), text)
        pinfo.cols.info = "Session: " .. text
        return tvb:len()
    end

    local from = 0
    if data:len() >= 4 and hexkey(data, 0, 3) == "F01070" and hexkey(data, 0, 4) ~= "F0105B" then
        tree:add(f.prefix, tvb(11, 1))
        from = 4
    end

    if dir == 1 then
        local name = telegram_name(data, from) or "unknown"
        tree:add(f.name, tvb(8, data_len), name)
        if not pinfo.visited then
            last_request = pinfo.number
            request_bytes[pinfo.number] = name
        end
        if name == "display key" and data:len() > from + 2 then tree:add(f.key, tvb(8 + from + 2, 1)) end
        if name == "call" and data:len() > from + 5 then tree:add(f.floor, tvb(8 + from + 4, 1)) end
        if answer_of[pinfo.number] then tree:add(f.answer_in, answer_of[pinfo.number]) end
        pinfo.cols.info = "→ " .. name .. "  " .. hexkey(data, 0, data:len())
        return tvb:len()
    end

    -- From the controller: an answer, or a failure in its place.
    if outcome ~= 1 then
        local name = telegram_name(data, from) or "unknown"
        tree:add(f.name, tvb(8, data_len), name)
        tree:add_proto_expert_info(failure_expert, name .. ": " .. (outcomes[outcome] or "?"))
        pinfo.cols.info = "✗ " .. name .. " " .. (outcomes[outcome] or "?")
        return tvb:len()
    end
    if not pinfo.visited and last_request then
        request_of[pinfo.number] = last_request
        answer_of[last_request] = pinfo.number
        last_request = nil
    end
    local req = request_of[pinfo.number]
    local name = (req and request_bytes[req]) or "unknown"
    tree:add(f.name, tvb(8, data_len), name)
    if req then tree:add(f.request_in, req) end
    local summary = decode_answer(name, data, 0, tree)
    if not summary and name ~= "unknown" and data:len() > 0 and byte(data, 0) == 0 then
        tree:add_proto_expert_info(unanswered_expert)
    end
    pinfo.cols.info = "← " .. name .. (summary and ("  " .. summary) or ("  " .. hexkey(data, 0, data:len())))
    return tvb:len()
end

DissectorTable.get("wtap_encap"):add((wtap_encaps or wtap).USER0, proto)
