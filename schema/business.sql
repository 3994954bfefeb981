-- Business database "Database/VARQ.mdb": every table with its preset rows.
--
-- Declared types are read back by the data layer (PRAGMA table_info) to convert
-- bound values, so they are spelt exactly: INTEGER, TEXT COLLATE NOCASE,
-- DATETIME, BOOLEAN NOT NULL DEFAULT 0, CURRENCY, NUMBER.
-- Keys assigned by the program are largest-ever + 1; AUTOINCREMENT keeps that
-- high-water mark in sqlite_sequence even after the top row is deleted.
-- No foreign keys: references are plain integers that may outlive their rows,
-- 100000000 meaning "no record".

BEGIN;

-- Customers, contact persons, projects, contracts --------------------------

CREATE TABLE Customer (
    ID            INTEGER PRIMARY KEY AUTOINCREMENT,
    Name          TEXT COLLATE NOCASE,
    Abbreviation  TEXT COLLATE NOCASE,
    Type          INTEGER,
    Trade         INTEGER,
    Area          INTEGER,
    Status        TEXT COLLATE NOCASE,
    Telephone     TEXT COLLATE NOCASE,
    Fax           TEXT COLLATE NOCASE,
    WebURL        TEXT COLLATE NOCASE,
    Province      INTEGER,
    City          INTEGER,
    Address       TEXT COLLATE NOCASE,
    PostalCode    TEXT COLLATE NOCASE,
    Bank          TEXT COLLATE NOCASE,
    Account       TEXT COLLATE NOCASE,
    Taxation      TEXT COLLATE NOCASE,
    Remark        TEXT COLLATE NOCASE,
    CreatedTime   DATETIME,
    UpdatedTime   DATETIME
);

CREATE TABLE CorrMan (
    ID                  INTEGER PRIMARY KEY AUTOINCREMENT,
    Name                TEXT COLLATE NOCASE,
    Title               INTEGER,
    Sex                 INTEGER,
    Abbreviation        TEXT COLLATE NOCASE,
    Customer            INTEGER,
    Birthday            DATETIME,
    Appreciation        TEXT COLLATE NOCASE,
    Remark              TEXT COLLATE NOCASE,
    Main                BOOLEAN NOT NULL DEFAULT 0,
    Personal            BOOLEAN NOT NULL DEFAULT 0,
    Status              TEXT COLLATE NOCASE,
    Department          INTEGER,
    Rank                INTEGER,
    Duty                TEXT COLLATE NOCASE,
    Telephone           TEXT COLLATE NOCASE,
    Fax                 TEXT COLLATE NOCASE,
    MobileTelephone     TEXT COLLATE NOCASE,
    Email               TEXT COLLATE NOCASE,
    Assistant           TEXT COLLATE NOCASE,
    AssistantTelephone  TEXT COLLATE NOCASE,
    HomeTelephone       TEXT COLLATE NOCASE,
    HomeAddress         TEXT COLLATE NOCASE,
    CreatedTime         DATETIME,
    UpdatedTime         DATETIME
);

-- No program path writes StartTime, so the row's insertion moment stands in
-- for the start date that the project lists show.
CREATE TABLE Project (
    ID              INTEGER PRIMARY KEY AUTOINCREMENT,
    Subject         TEXT COLLATE NOCASE,
    Type            INTEGER,
    Process         INTEGER,
    Probability     INTEGER,
    Premoney        CURRENCY,
    Status          TEXT COLLATE NOCASE,
    Customer        INTEGER,
    CorrMan         INTEGER,
    Remark          TEXT COLLATE NOCASE,
    FinishedResult  TEXT COLLATE NOCASE,
    StartTime       DATETIME DEFAULT (datetime('now', 'localtime')),
    CreatedTime     DATETIME,
    UpdatedTime     DATETIME
);

CREATE TABLE Contract (
    ID           INTEGER PRIMARY KEY AUTOINCREMENT,
    Subject      TEXT COLLATE NOCASE,
    Code         TEXT COLLATE NOCASE,
    TotalMoney   CURRENCY,
    SignDate     DATETIME,
    Type         INTEGER,
    Customer     INTEGER,
    Project      INTEGER,
    PayMethod    INTEGER,
    Payed        CURRENCY,
    Remark       TEXT COLLATE NOCASE,
    CreatedTime  DATETIME,
    UpdatedTime  DATETIME
);

-- Actions and action plans: single actions, recurrence masters (RedoMode 1-4)
-- and their occurrences (RedoMode 0, FatherID = master) --------------------

CREATE TABLE Action_1 (
    ID              INTEGER PRIMARY KEY AUTOINCREMENT,
    Subject         TEXT COLLATE NOCASE,
    Content         TEXT COLLATE NOCASE,
    DoDate          DATETIME,
    DoTime          DATETIME,
    WarningSpace    INTEGER,
    Importance      INTEGER,
    Method          INTEGER,
    Customer        INTEGER,
    CorrMan         INTEGER,
    Project         INTEGER,
    Contract        INTEGER,
    Template        INTEGER,
    Autoexecute     BOOLEAN NOT NULL DEFAULT 0,
    Finished        BOOLEAN NOT NULL DEFAULT 0,
    FinishedResult  TEXT COLLATE NOCASE,
    FatherID        INTEGER,
    CycFinished     BOOLEAN NOT NULL DEFAULT 0,
    RedoMode        INTEGER,
    RedoStep        INTEGER,
    RedoCondition   TEXT COLLATE NOCASE,
    RedoBeginDate   DATETIME,
    RedoEndMode     INTEGER,
    RedoMaxTime     INTEGER,
    RedoEndDate     DATETIME,
    CreatedTime     DATETIME,
    UpdatedTime     DATETIME
);

-- Files attached to customers (Related 1), contact persons (2), projects (3)
-- and contracts (4) ---------------------------------------------------------

CREATE TABLE Attachment (
    ID           INTEGER PRIMARY KEY AUTOINCREMENT,
    Subject      TEXT COLLATE NOCASE,
    Type         INTEGER,
    Size_1       INTEGER,
    Related      INTEGER,
    RelatedID    INTEGER,
    Path         TEXT COLLATE NOCASE,
    Remark       TEXT COLLATE NOCASE,
    CreatedTime  DATETIME,
    UpdatedTime  DATETIME
);

-- Product catalogue and its categories --------------------------------------

CREATE TABLE Product (
    ProductID      INTEGER PRIMARY KEY AUTOINCREMENT,
    ProductType    INTEGER,
    ProductName    TEXT COLLATE NOCASE,
    ProductModel   TEXT COLLATE NOCASE,
    ProductCode    TEXT COLLATE NOCASE,
    ProductUnit    TEXT COLLATE NOCASE,
    ProductPrice   CURRENCY,
    ProductNumber  NUMBER,
    ProductRemark  TEXT COLLATE NOCASE
);

CREATE TABLE ProductType (
    ID    INTEGER PRIMARY KEY AUTOINCREMENT,
    Name  TEXT COLLATE NOCASE CHECK (length(Name) <= 50)
);

-- Message templates (files under Template/) and their classes
-- (class Type: 0 e-mail, 1 short message, 2 fax) ----------------------------

CREATE TABLE ActionTClass (
    ID           INTEGER PRIMARY KEY AUTOINCREMENT,
    Name         TEXT COLLATE NOCASE,
    Type         INTEGER,
    CreatedTime  DATETIME,
    UpdatedTime  DATETIME
);

CREATE TABLE ActionTemplate (
    ID           INTEGER PRIMARY KEY AUTOINCREMENT,
    Name         TEXT COLLATE NOCASE,
    ClassID      INTEGER,
    Path         TEXT COLLATE NOCASE,
    Type         INTEGER,
    Remark       TEXT COLLATE NOCASE,
    CreatedTime  DATETIME,
    UpdatedTime  DATETIME
);

-- Links between records; a row is identified by its pair of references ------

CREATE TABLE ContractProduct (
    Contract     INTEGER,
    Product      INTEGER,
    ProductName  TEXT COLLATE NOCASE,
    OldPrice     CURRENCY,
    Price        CURRENCY,
    Quantity     NUMBER,
    Unit         TEXT COLLATE NOCASE,
    TotalMoney   CURRENCY,
    Remark       TEXT COLLATE NOCASE
);

CREATE TABLE ProjectCustomer (
    Project     INTEGER,
    Customer    INTEGER,
    Importance  INTEGER,
    Remark      TEXT COLLATE NOCASE
);

CREATE TABLE ProjectCorrMan (
    Project     INTEGER,
    CorrMan     INTEGER,
    Importance  INTEGER,
    Remark      TEXT COLLATE NOCASE
);

CREATE TABLE ProjectProduct (
    Project     INTEGER,
    Product     INTEGER,
    Importance  INTEGER
);

CREATE TABLE ProjectRival (
    Project     INTEGER,
    Customer    INTEGER,
    Importance  INTEGER,
    Remark      TEXT COLLATE NOCASE
);

CREATE TABLE CustomerRelation (
    ID1       INTEGER,
    ID2       INTEGER,
    Relation  INTEGER,
    Remark    TEXT COLLATE NOCASE
);

CREATE TABLE CorrManRelation (
    ID1       INTEGER,
    ID2       INTEGER,
    Relation  INTEGER,
    Remark    TEXT COLLATE NOCASE
);

-- City Child lies in province Parent.
CREATE TABLE ProvinceCity (
    Parent  INTEGER,
    Child   INTEGER
);

-- Keyword tables: the names that references point to. The row with ID 1 is
-- the "not set" keyword (empty Name) that new records receive by default;
-- ProjectProcess is the exception, its row 1 being "not yet started".

CREATE TABLE CustomerType (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Name    TEXT COLLATE NOCASE,
    Remark  TEXT COLLATE NOCASE
);

CREATE TABLE Trade (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Name    TEXT COLLATE NOCASE,
    Remark  TEXT COLLATE NOCASE
);

CREATE TABLE Area (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Name    TEXT COLLATE NOCASE,
    Remark  TEXT COLLATE NOCASE
);

CREATE TABLE Province (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Name    TEXT COLLATE NOCASE,
    Remark  TEXT COLLATE NOCASE
);

CREATE TABLE City (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Name    TEXT COLLATE NOCASE,
    Remark  TEXT COLLATE NOCASE
);

CREATE TABLE Title (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Name    TEXT COLLATE NOCASE,
    Remark  TEXT COLLATE NOCASE
);

CREATE TABLE Department (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Name    TEXT COLLATE NOCASE,
    Remark  TEXT COLLATE NOCASE
);

CREATE TABLE Rank (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Name    TEXT COLLATE NOCASE,
    Remark  TEXT COLLATE NOCASE
);

CREATE TABLE ProjectType (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Name    TEXT COLLATE NOCASE,
    Remark  TEXT COLLATE NOCASE
);

CREATE TABLE ProjectProcess (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Name    TEXT COLLATE NOCASE,
    Remark  TEXT COLLATE NOCASE
);

CREATE TABLE Probability (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Name    TEXT COLLATE NOCASE,
    Remark  TEXT COLLATE NOCASE
);

CREATE TABLE ContractType (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Name    TEXT COLLATE NOCASE,
    Remark  TEXT COLLATE NOCASE
);

CREATE TABLE PayMethod (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Name    TEXT COLLATE NOCASE,
    Remark  TEXT COLLATE NOCASE
);

CREATE TABLE AttachmentType (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Name    TEXT COLLATE NOCASE,
    Remark  TEXT COLLATE NOCASE
);

CREATE TABLE ActionImportance (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Name    TEXT COLLATE NOCASE,
    Remark  TEXT COLLATE NOCASE
);

-- CanUseTemplate / CanAutoexecute unlock the template and automatic-execution
-- choices of the action editor for actions of the method.
CREATE TABLE ActionMethod (
    ID              INTEGER PRIMARY KEY AUTOINCREMENT,
    Name            TEXT COLLATE NOCASE,
    Remark          TEXT COLLATE NOCASE,
    CanUseTemplate  BOOLEAN NOT NULL DEFAULT 0,
    CanAutoexecute  BOOLEAN NOT NULL DEFAULT 0
);

CREATE TABLE CustomerRelationDef (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Name    TEXT COLLATE NOCASE,
    Remark  TEXT COLLATE NOCASE
);

CREATE TABLE CorrManRelationDef (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    Name    TEXT COLLATE NOCASE,
    Remark  TEXT COLLATE NOCASE
);

-- Settings, one row each: mail account, SMS gateway account, fax modem,
-- envelope printing, login password, password-book password; envelope
-- styles are one row per style ---------------------------------------------

-- Read and updated as a whole, without a key.
CREATE TABLE EmailAddress (
    SMTPServerName      TEXT COLLATE NOCASE,
    SMTPServerUser      TEXT COLLATE NOCASE,
    SMTPServerPassword  TEXT COLLATE NOCASE,
    UserName            TEXT COLLATE NOCASE,
    UserEmail           TEXT COLLATE NOCASE,
    Port                NUMBER
);

CREATE TABLE ShortMessageSettings (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    ISP         NUMBER,
    Login       TEXT COLLATE NOCASE,
    Password_1  TEXT COLLATE NOCASE,
    Name        TEXT COLLATE NOCASE,
    "Default"   BOOLEAN NOT NULL DEFAULT 0
);

CREATE TABLE FaxSettings (
    ID            INTEGER PRIMARY KEY AUTOINCREMENT,
    StationID     TEXT COLLATE NOCASE,
    Name          TEXT COLLATE NOCASE,
    DialPrefix    TEXT COLLATE NOCASE,
    DialAttempts  NUMBER,
    RetryWait     NUMBER,
    ModemInit     TEXT COLLATE NOCASE,
    FaxClass      NUMBER,
    FaxVelocity   NUMBER
);

CREATE TABLE PrintLetterSettings (
    ID                 INTEGER PRIMARY KEY AUTOINCREMENT,
    Style              NUMBER,
    Content            TEXT COLLATE NOCASE,
    Destination        NUMBER,
    XCountPerPage      NUMBER,
    YCountPerPage      NUMBER,
    LetterLanguage     NUMBER,
    PageStyle          NUMBER,
    PageWidth          NUMBER,
    PageHeight         NUMBER,
    SenderPostalCode   TEXT COLLATE NOCASE,
    SenderAddress      TEXT COLLATE NOCASE,
    SenderCompany      TEXT COLLATE NOCASE,
    SenderDepartment   TEXT COLLATE NOCASE,
    SenderNameTitle    TEXT COLLATE NOCASE,
    ESenderPostalCode  TEXT COLLATE NOCASE,
    ESenderAddress     TEXT COLLATE NOCASE,
    ESenderCompany     TEXT COLLATE NOCASE,
    ESenderDepartment  TEXT COLLATE NOCASE,
    ESenderNameTitle   TEXT COLLATE NOCASE
);

-- Content: ten "1"/"0" item choices (receiver postal code, address, company,
-- department, name; the same five of the sender). Each item column is the
-- item's box as "%.4d%.4d%.4d%.4d" (left, top, right, bottom) in style units
-- of a WholeWidth x WholeHeight envelope.
CREATE TABLE PrintLetterStyle (
    ID                  INTEGER PRIMARY KEY AUTOINCREMENT,
    Name                TEXT COLLATE NOCASE,
    Content             TEXT COLLATE NOCASE,
    ReceiverPostalCode  TEXT COLLATE NOCASE,
    ReceiverAddress     TEXT COLLATE NOCASE,
    ReceiverCompany     TEXT COLLATE NOCASE,
    ReceiverDepartment  TEXT COLLATE NOCASE,
    ReceiverNameTitle   TEXT COLLATE NOCASE,
    SenderPostalCode    TEXT COLLATE NOCASE,
    SenderAddress       TEXT COLLATE NOCASE,
    SenderCompany       TEXT COLLATE NOCASE,
    SenderDepartment    TEXT COLLATE NOCASE,
    SenderNameTitle     TEXT COLLATE NOCASE,
    WholeWidth          INTEGER,
    WholeHeight         INTEGER,
    CreatedTime         DATETIME,
    UpdatedTime         DATETIME
);

CREATE TABLE SystemPassword (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    Password_1  TEXT COLLATE NOCASE
);

-- KeyDerivation: the cost of the password book's key ("argon2id13,t=2,m=65536"); a file made
-- before it lacks the column, which the password book adds when its password is next set.
CREATE TABLE NoteBookPass (
    notepass       TEXT COLLATE NOCASE,
    KeyDerivation  TEXT COLLATE NOCASE
);

-- Information library: web addresses, password book, program shortcuts and
-- the cash journal, each with its categories; keys are generated -----------

CREATE TABLE WebURL (
    WebURLID       INTEGER PRIMARY KEY AUTOINCREMENT,
    WebURLName     TEXT COLLATE NOCASE CHECK (length(WebURLName) <= 20),
    WebURLAddress  TEXT COLLATE NOCASE CHECK (length(WebURLAddress) <= 255),
    WebURLRemark   TEXT COLLATE NOCASE CHECK (length(WebURLRemark) <= 255),
    WebURLType     INTEGER
);

CREATE TABLE WebURLType (
    WebURLTypeID  INTEGER PRIMARY KEY AUTOINCREMENT,
    WebURLType    TEXT COLLATE NOCASE CHECK (length(WebURLType) <= 50)
);

CREATE TABLE IndividualInfo (
    IndividualInfoID      INTEGER PRIMARY KEY AUTOINCREMENT,
    IndividualInfoName    TEXT COLLATE NOCASE CHECK (length(IndividualInfoName) <= 255),
    -- The content is kept sealed (nonce, tag and Base64 around the user's up to 255 characters).
    IndividualInfo        TEXT COLLATE NOCASE CHECK (length(IndividualInfo) <= 2048),
    IndividualInfoRemark  TEXT COLLATE NOCASE CHECK (length(IndividualInfoRemark) <= 255),
    IndividualInfoType    INTEGER
);

CREATE TABLE IndividualInfoType (
    IndividualInfoTypeID  INTEGER PRIMARY KEY AUTOINCREMENT,
    IndividualInfoType    TEXT COLLATE NOCASE CHECK (length(IndividualInfoType) <= 50)
);

CREATE TABLE CommonTools (
    CommonToolsID        INTEGER PRIMARY KEY AUTOINCREMENT,
    CommonToolsName      TEXT COLLATE NOCASE CHECK (length(CommonToolsName) <= 255),
    CommonToolsFilePath  TEXT COLLATE NOCASE CHECK (length(CommonToolsFilePath) <= 255),
    CommonToolsType      INTEGER,
    CommonToolsRemark    TEXT COLLATE NOCASE CHECK (length(CommonToolsRemark) <= 255)
);

CREATE TABLE CommonToolsType (
    CommonToolsTypeID  INTEGER PRIMARY KEY AUTOINCREMENT,
    CommonToolsType    TEXT COLLATE NOCASE CHECK (length(CommonToolsType) <= 50)
);

-- Balance, the running sum of the amounts, may grow beyond what a double holds to the
-- ten-thousandth: it is kept exactly as decimal text (DECIMAL TEXT, see DbConversions.h).
CREATE TABLE Financing (
    FinancingID              INTEGER PRIMARY KEY AUTOINCREMENT,
    IncomeAndExpensesDate    DATETIME,
    IncomeAndExpensesTypeID  INTEGER,
    IncomeMoney              CURRENCY,
    ExpensesMoney            CURRENCY,
    Balance                  DECIMAL TEXT,
    Remark                   TEXT COLLATE NOCASE CHECK (length(Remark) <= 255)
);

-- IncomeAndExpensesTypeProperty: "收入", "支出" or "其他".
CREATE TABLE IncomeAndExpensesType (
    IncomeAndExpensesTypeID        INTEGER PRIMARY KEY AUTOINCREMENT,
    IncomeAndExpensesType          TEXT COLLATE NOCASE,
    IncomeAndExpensesTypeProperty  TEXT COLLATE NOCASE
);

-- Queue of e-mail actions that the reminder program hands to the outside
-- mail sender; only ever inserted into here ---------------------------------

CREATE TABLE EmailAction (
    ActionID  TEXT COLLATE NOCASE
);

-- Indexes for the look-ups that lists and editors repeat on every refresh ---
-- The business data module creates each one that an older file lacks when it
-- opens the file (TdmeDatabase::IndexStatements holds the same list).

CREATE INDEX Action_1_Customer ON Action_1 (Customer);
CREATE INDEX Action_1_CorrMan ON Action_1 (CorrMan);
CREATE INDEX Action_1_DoDate ON Action_1 (DoDate);
CREATE INDEX Action_1_Project ON Action_1 (Project);
CREATE INDEX CorrMan_Customer ON CorrMan (Customer);
CREATE INDEX Project_Customer ON Project (Customer);
CREATE INDEX Project_CorrMan ON Project (CorrMan);
CREATE INDEX Contract_Customer ON Contract (Customer);
CREATE INDEX Contract_Project ON Contract (Project);
CREATE INDEX Attachment_Owner ON Attachment (RelatedID, Related);
CREATE INDEX ProvinceCity_Parent ON ProvinceCity (Parent);
CREATE INDEX CustomerRelation_ID1 ON CustomerRelation (ID1);
CREATE INDEX CustomerRelation_ID2 ON CustomerRelation (ID2);
CREATE INDEX CorrManRelation_ID1 ON CorrManRelation (ID1);
CREATE INDEX CorrManRelation_ID2 ON CorrManRelation (ID2);
CREATE INDEX ProjectCustomer_Project ON ProjectCustomer (Project);
CREATE INDEX ProjectCorrMan_Project ON ProjectCorrMan (Project);
CREATE INDEX ProjectProduct_Project ON ProjectProduct (Project);
CREATE INDEX ProjectRival_Project ON ProjectRival (Project);
CREATE INDEX ContractProduct_Contract ON ContractProduct (Contract);
-- The cash journal reads and shifts its running balance by date (then key).
CREATE INDEX Financing_Date ON Financing (IncomeAndExpensesDate);
CREATE INDEX Financing_Type ON Financing (IncomeAndExpensesTypeID);
-- Whether a category is still in use; whether an imported address is listed.
CREATE INDEX WebURL_Type ON WebURL (WebURLType);
CREATE INDEX WebURL_Address ON WebURL (WebURLAddress);
CREATE INDEX IndividualInfo_Type ON IndividualInfo (IndividualInfoType);
CREATE INDEX CommonTools_Type ON CommonTools (CommonToolsType);

-- The reminder program checks once a second for actions it still has to
-- remind of; its condition must be written exactly like this one for the
-- index to serve it.
CREATE INDEX Action_1_Watched ON Action_1 (ID)
    WHERE Finished = 0 AND CycFinished = 0 AND RedoMode = 0 AND WarningSpace <> 0;

-- The project list's views by process, and the product categories' users.
CREATE INDEX Project_Process ON Project (Process);
CREATE INDEX Product_ProductType ON Product (ProductType);
-- Records found by name: the import's question whether one of that name exists
-- and the customer or project a line names. Partial, so that a read of the whole
-- table without an order keeps the order of the keys rather than of the names.
CREATE INDEX Customer_Name ON Customer (Name) WHERE Name IS NOT NULL;
CREATE INDEX CorrMan_Name ON CorrMan (Name) WHERE Name IS NOT NULL;
CREATE INDEX Project_Subject ON Project (Subject) WHERE Subject IS NOT NULL;
CREATE INDEX Contract_Subject ON Contract (Subject) WHERE Subject IS NOT NULL;
CREATE INDEX Product_ProductName ON Product (ProductName) WHERE ProductName IS NOT NULL;

-- The contract editor's action pages.
CREATE INDEX Action_1_Contract ON Action_1 (Contract);


-- Preset keywords -----------------------------------------------------------

INSERT INTO CustomerType (ID, Name) VALUES
    (1, ''), (2, '潜在客户'), (3, '正式客户'), (4, '合作伙伴'), (5, '供应商');

INSERT INTO Trade (ID, Name) VALUES (1, '');

INSERT INTO Area (ID, Name) VALUES
    (1, ''), (2, '华北'), (3, '东北'), (4, '华东'), (5, '华中'), (6, '华南'),
    (7, '西南'), (8, '西北');

INSERT INTO Province (ID, Name) VALUES
    (1, ''),
    (2, '北京'), (3, '天津'), (4, '河北'), (5, '山西'), (6, '内蒙古'),
    (7, '辽宁'), (8, '吉林'), (9, '黑龙江'),
    (10, '上海'), (11, '江苏'), (12, '浙江'), (13, '安徽'), (14, '福建'),
    (15, '江西'), (16, '山东'),
    (17, '河南'), (18, '湖北'), (19, '湖南'),
    (20, '广东'), (21, '广西'), (22, '海南'),
    (23, '重庆'), (24, '四川'), (25, '贵州'), (26, '云南'), (27, '西藏'),
    (28, '陕西'), (29, '甘肃'), (30, '青海'), (31, '宁夏'), (32, '新疆'),
    (33, '台湾'), (34, '香港'), (35, '澳门');

-- A customer saved with neither province nor city gets the empty city of the
-- empty province.
INSERT INTO City (ID, Name) VALUES (1, '');
INSERT INTO ProvinceCity (Parent, Child) VALUES (1, 1);

INSERT INTO Title (ID, Name) VALUES
    (1, ''), (2, '先生'), (3, '女士'), (4, '小姐');

INSERT INTO Department (ID, Name) VALUES
    (1, ''), (2, '销售部'), (3, '采购部'), (4, '财务部'), (5, '技术部'),
    (6, '行政部');

INSERT INTO Rank (ID, Name) VALUES
    (1, ''), (2, '董事长'), (3, '总经理'), (4, '经理'), (5, '主管'), (6, '职员');

INSERT INTO ProjectType (ID, Name) VALUES (1, '');

-- The project list's state commands rely on these five keys.
INSERT INTO ProjectProcess (ID, Name) VALUES
    (1, '未启动'), (2, '进行中'), (3, '暂缓'), (4, '成功'), (5, '失败');

-- Rows 1-5 cannot be deleted.
INSERT INTO Probability (ID, Name) VALUES
    (1, ''), (2, '20%'), (3, '40%'), (4, '60%'), (5, '80%');

INSERT INTO ContractType (ID, Name) VALUES
    (1, ''), (2, '销售合同'), (3, '采购合同'), (4, '服务合同');

INSERT INTO PayMethod (ID, Name) VALUES
    (1, ''), (2, '现金'), (3, '支票'), (4, '银行转帐');

INSERT INTO AttachmentType (ID, Name) VALUES
    (1, ''), (2, '文档'), (3, '图片');

-- Sent e-mails, short messages and faxes are logged as actions of importance 1.
INSERT INTO ActionImportance (ID, Name) VALUES
    (1, ''), (2, '高'), (3, '中'), (4, '低');

-- Rows 1-6 cannot be deleted; the sending windows log their items under 4, 5
-- and 6. Faxes, e-mails and short messages are written from templates; only
-- e-mail actions are carried out by themselves (the reminder queues them for
-- the mail sender).
INSERT INTO ActionMethod (ID, Name, Remark, CanUseTemplate, CanAutoexecute) VALUES
    (1, '',           NULL, 0, 0),
    (2, '电话',       NULL, 0, 0),
    (3, '会晤',       NULL, 0, 0),
    (4, '传真',       NULL, 1, 0),
    (5, '电子邮件',   NULL, 1, 1),
    (6, '手机短消息', NULL, 1, 0);

INSERT INTO CustomerRelationDef (ID, Name) VALUES
    (1, ''), (2, '母公司'), (3, '子公司'), (4, '合作伙伴'), (5, '竞争对手');

INSERT INTO CorrManRelationDef (ID, Name) VALUES
    (1, ''), (2, '同事'), (3, '上级'), (4, '下级'), (5, '同学'), (6, '朋友'),
    (7, '亲属');

-- Preset settings rows ------------------------------------------------------

INSERT INTO EmailAddress
    (SMTPServerName, SMTPServerUser, SMTPServerPassword, UserName, UserEmail, Port)
VALUES ('', '', '', '', '', 25);

-- ISP 0 is the first gateway of the options list; the sender uses the
-- row marked "Default".
INSERT INTO ShortMessageSettings (ID, ISP, Login, Password_1, Name, "Default")
VALUES (1, 0, '', '', '', 1);

-- FaxClass 0 = detect the modem's class; FaxVelocity 1 = 9600 bps.
INSERT INTO FaxSettings
    (ID, StationID, Name, DialPrefix, DialAttempts, RetryWait, ModemInit,
     FaxClass, FaxVelocity)
VALUES (1, '', '', '', 3, 60, '', 0, 1);

-- Envelopes one at a time in style 1, Chinese, all ten items; PageStyle 5 is
-- the custom paper size, set to the 22 x 11 cm envelope of style 1.
INSERT INTO PrintLetterSettings
    (ID, Style, Content, Destination, XCountPerPage, YCountPerPage,
     LetterLanguage, PageStyle, PageWidth, PageHeight,
     SenderPostalCode, SenderAddress, SenderCompany, SenderDepartment,
     SenderNameTitle, ESenderPostalCode, ESenderAddress, ESenderCompany,
     ESenderDepartment, ESenderNameTitle)
VALUES (1, 1, '1111111111', 0, 1, 1, 0, 5, 22, 11,
        '', '', '', '', '', '', '', '', '', '');

-- The standard No. 5 envelope, 220 x 110 mm, drawn at two style units per
-- millimetre: receiver postal code top left (20 mm in, 10 mm down), address
-- under it clear of the stamp corner, company and department right-aligned,
-- the name in the middle with room for "（收）" to its right, and the sender
-- lines in the bottom right corner with the postal code last.
INSERT INTO PrintLetterStyle
    (ID, Name, Content,
     ReceiverPostalCode, ReceiverAddress, ReceiverCompany, ReceiverDepartment,
     ReceiverNameTitle,
     SenderPostalCode, SenderAddress, SenderCompany, SenderDepartment,
     SenderNameTitle,
     WholeWidth, WholeHeight)
VALUES (1, '标准信封（220×110毫米）', '1111111111',
        '0040002001560040', '0040004803600084', '0120008404000100',
        '0120010004000116', '0080011603200150',
        '0340019404200208', '0180015204200166', '0180016604200180',
        '0180018004200194', '0180019403300208',
        440, 220);

-- An empty login password until the user sets one.
INSERT INTO SystemPassword (ID, Password_1) VALUES (1, '');

INSERT INTO NoteBookPass (notepass) VALUES ('');

COMMIT;
