-- Reference database "Database/AeroTime.mdb": scheduled flights with their airports and
-- airlines. The program only reads it.
--
-- The airports, airlines and flights below are a small sample written for this project,
-- not a real timetable; a user loads a fuller one into the same tables (see README).

BEGIN;

CREATE TABLE Station (
    StationID    INTEGER PRIMARY KEY AUTOINCREMENT,
    StationName  TEXT COLLATE NOCASE CHECK (length(StationName) <= 50)
);

CREATE TABLE Airways (
    AirwaysID    INTEGER PRIMARY KEY AUTOINCREMENT,
    AirwaysName  TEXT COLLATE NOCASE CHECK (length(AirwaysName) <= 50)
);

-- BeginStation, EndStation: Station.StationID; AirwaysID: Airways.AirwaysID.
CREATE TABLE AeroTime (
    AeroTimeID    INTEGER PRIMARY KEY AUTOINCREMENT,
    PlaneNumber   TEXT COLLATE NOCASE CHECK (length(PlaneNumber) <= 50),
    BeginStation  INTEGER,
    EndStation    INTEGER,
    PassStation   TEXT COLLATE NOCASE CHECK (length(PassStation) <= 50),
    BeginTime     TEXT COLLATE NOCASE CHECK (length(BeginTime) <= 50),
    EndTime       TEXT COLLATE NOCASE CHECK (length(EndTime) <= 50),
    Cycle         TEXT COLLATE NOCASE CHECK (length(Cycle) <= 50),
    Grade         TEXT COLLATE NOCASE CHECK (length(Grade) <= 50),
    PlaneType     TEXT COLLATE NOCASE CHECK (length(PlaneType) <= 50),
    AirwaysID     INTEGER,
    Remark        TEXT COLLATE NOCASE CHECK (length(Remark) <= 50)
);

INSERT INTO Station (StationID, StationName) VALUES
    (1, '北京首都'),
    (2, '上海虹桥'),
    (3, '上海浦东'),
    (4, '广州白云'),
    (5, '深圳宝安'),
    (6, '成都双流'),
    (7, '西安咸阳'),
    (8, '杭州萧山');

INSERT INTO Airways (AirwaysID, AirwaysName) VALUES
    (1, '中国国际航空'),
    (2, '中国东方航空'),
    (3, '中国南方航空'),
    (4, '海南航空');

INSERT INTO AeroTime (PlaneNumber, BeginStation, EndStation, PassStation, BeginTime, EndTime,
                      Cycle, Grade, PlaneType, AirwaysID, Remark) VALUES
    ('CA1501', 1, 2, '',     '08:00', '10:10', '1234567', 'F/Y', 'B737', 1, ''),
    ('CA1502', 2, 1, '',     '11:30', '13:40', '1234567', 'F/Y', 'B737', 1, ''),
    ('CA1315', 1, 4, '',     '09:20', '12:35', '1234567', 'F/C/Y', 'A330', 1, ''),
    ('MU5101', 2, 1, '',     '07:50', '10:05', '1234567', 'F/Y', 'A320', 2, ''),
    ('MU2105', 3, 7, '',     '13:15', '16:00', '135', 'Y', 'A320', 2, ''),
    ('CZ3101', 4, 1, '',     '08:40', '11:50', '1234567', 'F/Y', 'B777', 3, ''),
    ('CZ3455', 4, 6, '',     '15:05', '17:30', '246', 'Y', 'B737', 3, ''),
    ('CZ6901', 5, 7, '成都', '10:25', '15:10', '1357', 'Y', 'A321', 3, '经停成都约一小时'),
    ('HU7601', 1, 5, '',     '19:40', '23:05', '1234567', 'F/Y', 'B767', 4, ''),
    ('HU7188', 8, 1, '',     '12:10', '14:20', '2467', 'Y', 'B737', 4, '');

COMMIT;
