-- Reference database "Database/TrainTime.mdb": trains, their stops and the fare table.
-- The program only reads it.
--
-- One railway line with three trains and a fare table, written for this project as a
-- sample (not a real timetable); a user loads a fuller one into the same tables (see README).

BEGIN;

CREATE TABLE Station (
    StationID    INTEGER PRIMARY KEY AUTOINCREMENT,
    StationName  TEXT COLLATE NOCASE CHECK (length(StationName) <= 50)
);

CREATE TABLE TrainLine (
    TrainLineID    INTEGER PRIMARY KEY AUTOINCREMENT,
    TrainLineName  TEXT COLLATE NOCASE CHECK (length(TrainLineName) <= 50)
);

-- TrainTypePriceType names the fare class P whose columns P + 'Z' and P + 'W' of Price
-- hold this kind of train's fares.
CREATE TABLE TrainType (
    TrainTypeID         INTEGER PRIMARY KEY AUTOINCREMENT,
    TrainTypeName       TEXT COLLATE NOCASE CHECK (length(TrainTypeName) <= 50),
    TrainTypePriceType  TEXT COLLATE NOCASE CHECK (length(TrainTypePriceType) <= 50)
);

-- BeginStation, EndStation: Station.StationID; TrainTypeID: TrainType.TrainTypeID;
-- StationNumber: number of stops; Distance: the whole distance in km.
CREATE TABLE TrainNumber (
    TrainNumberID  INTEGER PRIMARY KEY AUTOINCREMENT,
    TrainNumber    TEXT COLLATE NOCASE CHECK (length(TrainNumber) <= 50),
    BeginStation   INTEGER,
    EndStation     INTEGER,
    BeginTime      TEXT COLLATE NOCASE CHECK (length(BeginTime) <= 50),
    EndTime        TEXT COLLATE NOCASE CHECK (length(EndTime) <= 50),
    StationNumber  INTEGER,
    TrainTypeID    INTEGER,
    Distance       INTEGER
);

-- One stop of a train: its order, the station, the line it lies on, the distance from the
-- train's first station, arrival (BeginTime) and departure (EndTime).
CREATE TABLE PassByStation (
    TrainNumberID        INTEGER,
    PassByStationNumber  INTEGER,
    StationID            INTEGER,
    TrainLineID          INTEGER,
    Distance             INTEGER,
    BeginTime            TEXT COLLATE NOCASE CHECK (length(BeginTime) <= 50),
    EndTime              TEXT COLLATE NOCASE CHECK (length(EndTime) <= 50)
);

-- One fare band, valid up to its Distance. For each fare class P: P + 'Z' holds the hard and
-- soft seat fares separated by a comma, P + 'W' the hard upper, middle and lower and the
-- soft upper and lower sleeper fares, each followed by a comma.
CREATE TABLE Price (
    Distance  INTEGER,
    PKZ       TEXT COLLATE NOCASE,
    PKW       TEXT COLLATE NOCASE,
    KSZ       TEXT COLLATE NOCASE,
    KSW       TEXT COLLATE NOCASE,
    TKZ       TEXT COLLATE NOCASE,
    TKW       TEXT COLLATE NOCASE
);

-- Kept in the file for the directory's regions; nothing reads them.
CREATE TABLE Area (
    AreaID    INTEGER PRIMARY KEY AUTOINCREMENT,
    AreaName  TEXT COLLATE NOCASE CHECK (length(AreaName) <= 50)
);

CREATE TABLE Province (
    ProvinceID    INTEGER PRIMARY KEY AUTOINCREMENT,
    ProvinceName  TEXT COLLATE NOCASE CHECK (length(ProvinceName) <= 50),
    AreaID        INTEGER
);

-- The look-ups of the timetable window: trains by the stations they stop at, by their first and
-- last station, a train's stops in order, and the fare band of a distance.
CREATE INDEX PassByStation_Station ON PassByStation (StationID, TrainNumberID);
CREATE INDEX PassByStation_Train ON PassByStation (TrainNumberID, PassByStationNumber);
CREATE INDEX TrainNumber_BeginStation ON TrainNumber (BeginStation);
CREATE INDEX TrainNumber_EndStation ON TrainNumber (EndStation);
CREATE INDEX Price_Distance ON Price (Distance);

INSERT INTO Area (AreaID, AreaName) VALUES (1, '华北'), (2, '华东');
INSERT INTO Province (ProvinceID, ProvinceName, AreaID) VALUES
    (1, '北京市', 1), (2, '天津市', 1), (3, '山东省', 2), (4, '江苏省', 2), (5, '上海市', 2);

INSERT INTO Station (StationID, StationName) VALUES
    (1, '北京'), (2, '天津'), (3, '济南'), (4, '徐州'), (5, '南京'), (6, '上海');

INSERT INTO TrainLine (TrainLineID, TrainLineName) VALUES (1, '京沪线');

INSERT INTO TrainType (TrainTypeID, TrainTypeName, TrainTypePriceType) VALUES
    (1, '普通快车', 'PK'), (2, '快速列车', 'KS'), (3, '特快列车', 'TK');

INSERT INTO TrainNumber (TrainNumberID, TrainNumber, BeginStation, EndStation, BeginTime, EndTime,
                         StationNumber, TrainTypeID, Distance) VALUES
    (1, 'T101', 1, 6, '18:00', '09:00', 6, 3, 1463),
    (2, 'T102', 6, 1, '17:30', '08:10', 6, 3, 1463),
    (3, 'K51',  1, 5, '21:00', '11:40', 5, 2, 1160);

INSERT INTO PassByStation (TrainNumberID, PassByStationNumber, StationID, TrainLineID, Distance,
                           BeginTime, EndTime) VALUES
    (1, 1, 1, 1, 0,    '',      '18:00'),
    (1, 2, 2, 1, 137,  '19:20', '19:26'),
    (1, 3, 3, 1, 497,  '22:40', '22:48'),
    (1, 4, 4, 1, 814,  '02:10', '02:18'),
    (1, 5, 5, 1, 1160, '05:30', '05:40'),
    (1, 6, 6, 1, 1463, '09:00', ''),
    (2, 1, 6, 1, 0,    '',      '17:30'),
    (2, 2, 5, 1, 303,  '20:40', '20:50'),
    (2, 3, 4, 1, 649,  '00:10', '00:18'),
    (2, 4, 3, 1, 966,  '03:30', '03:38'),
    (2, 5, 2, 1, 1326, '06:50', '06:56'),
    (2, 6, 1, 1, 1463, '08:10', ''),
    (3, 1, 1, 1, 0,    '',      '21:00'),
    (3, 2, 2, 1, 137,  '22:30', '22:40'),
    (3, 3, 3, 1, 497,  '02:50', '03:02'),
    (3, 4, 4, 1, 814,  '07:00', '07:12'),
    (3, 5, 5, 1, 1160, '11:40', '');

INSERT INTO Price (Distance, PKZ, PKW, KSZ, KSW, TKZ, TKW) VALUES
    (100, '10,18', '29,33,37,44,54,', '12,22', '33,37,41,50,60,', '14,25', '37,41,45,56,66,'),
    (200, '15,27', '38,42,46,58,68,', '19,34', '46,50,54,70,80,', '22,40', '52,56,60,79,89,'),
    (300, '20,36', '48,52,56,73,83,', '26,47', '59,63,67,90,100,', '31,56', '69,73,77,105,115,'),
    (400, '26,47', '59,63,67,90,100,', '32,58', '71,75,79,108,118,', '39,70', '84,88,92,128,138,'),
    (500, '32,58', '71,75,79,108,118,', '39,70', '84,88,92,128,138,', '47,85', '99,103,107,151,161,'),
    (600, '37,67', '80,84,88,122,132,', '46,83', '97,101,105,148,158,', '56,101', '116,120,124,177,187,'),
    (800, '48,86', '101,105,109,154,164,', '60,108', '124,128,132,189,199,', '72,130', '147,151,155,224,234,'),
    (1000, '59,106', '122,126,130,186,196,', '74,133', '151,155,159,230,240,', '88,158', '177,181,185,270,280,'),
    (1200, '70,126', '143,147,151,218,228,', '88,158', '177,181,185,270,280,', '105,189', '210,214,218,320,330,'),
    (1500, '86,155', '173,177,181,264,274,', '108,194', '215,219,223,328,338,', '130,234', '257,261,265,392,402,'),
    (2000, '114,205', '227,231,235,346,356,', '142,256', '280,284,288,427,437,', '171,308', '335,339,343,511,521,');

COMMIT;
