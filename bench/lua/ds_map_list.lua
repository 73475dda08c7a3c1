-- The map and list workloads of bench_ds_vs_lua in plain Lua tables. Prints the best of
-- `runs` times of each workload in seconds: "map <s> <check>" and "list <s> <check>".
local n = tonumber(arg[1]) or 100000
local runs = tonumber(arg[2]) or 3

local function map_work()
  local t = {}
  for i = 0, n - 1 do t[(i * 7919) % n] = i end
  local s = 0
  for i = 0, n - 1 do s = s + t[i] end
  for i = 0, n - 1 do t[i] = nil end
  return s
end

local function list_work()
  local t = {}
  for i = 0, n - 1 do t[#t + 1] = i end
  local s = 0
  for i = 1, #t do s = s + t[i] end
  for i = 1, n do table.remove(t) end
  return s
end

local function best(f)
  local fastest, check = math.huge, 0
  for _ = 1, runs do
    local start = os.clock()
    check = f()
    fastest = math.min(fastest, os.clock() - start)
  end
  return fastest, check
end

print(string.format("map %.6f %d", best(map_work)))
print(string.format("list %.6f %d", best(list_work)))
