-- The settings database "VRD.MDB", version 2.1, with the rows it ships with.
-- Text columns compare without regard to case; Yes/No columns hold 1 (Yes) and 0 (No).

CREATE TABLE [Global Settings] (
    [Server]      TEXT COLLATE NOCASE,
    [Port]        TEXT COLLATE NOCASE,
    [Username]    TEXT COLLATE NOCASE,
    [Password]    TEXT COLLATE NOCASE,
    [timeout]     TEXT COLLATE NOCASE,
    [Secure]      INTEGER NOT NULL DEFAULT 0,
    [Opt0]        INTEGER NOT NULL DEFAULT 0,
    [Opt1]        INTEGER NOT NULL DEFAULT 0,
    [Opt2]        INTEGER NOT NULL DEFAULT 0,
    [Opt3]        INTEGER NOT NULL DEFAULT 0,
    [Opt4]        INTEGER NOT NULL DEFAULT 0,
    [DTMFLength]  TEXT COLLATE NOCASE,
    [firstrun]    INTEGER NOT NULL DEFAULT 1,
    [UniqueID]    TEXT COLLATE NOCASE,
    [SoftVersion] TEXT COLLATE NOCASE,
    [Version]     TEXT COLLATE NOCASE,
    [DF]          TEXT COLLATE NOCASE,
    [lastcompact] TEXT COLLATE NOCASE
);

CREATE TABLE [RingExt] (
    [ID]        INTEGER PRIMARY KEY,
    [Ext]       TEXT COLLATE NOCASE,
    [ExtSelect] INTEGER NOT NULL DEFAULT 0,
    [IP]        TEXT COLLATE NOCASE,
    [Port]      TEXT COLLATE NOCASE
);

CREATE TABLE [Functions] (
    [Id]       INTEGER PRIMARY KEY,
    [Function] TEXT COLLATE NOCASE
);

CREATE TABLE [DTMF] (
    [id]           INTEGER PRIMARY KEY,
    [DTMF]         TEXT COLLATE NOCASE,
    [FunctionId]   INTEGER REFERENCES [Functions] ([Id]),
    [Var]          TEXT COLLATE NOCASE,
    [restrictions] INTEGER NOT NULL DEFAULT 0,
    [password]     TEXT COLLATE NOCASE
);

CREATE TABLE [WavDirectory] (
    [ID]       INTEGER PRIMARY KEY,
    [FileName] TEXT COLLATE NOCASE
);

CREATE TABLE [WavGroup] (
    [id]        INTEGER PRIMARY KEY,
    [Name]      TEXT COLLATE NOCASE,
    [WavFileID] INTEGER REFERENCES [WavDirectory] ([ID]),
    [Order]     INTEGER
);

CREATE TABLE [WeekDayNames] (
    [WeekDay] INTEGER PRIMARY KEY,
    [DayName] TEXT COLLATE NOCASE
);

CREATE TABLE [Playlist] (
    [ID]          INTEGER PRIMARY KEY,
    [Day]         INTEGER REFERENCES [WeekDayNames] ([WeekDay]),
    [Time_Start]  TEXT COLLATE NOCASE,
    [Time_Finish] TEXT COLLATE NOCASE,
    [Play_Group]  TEXT COLLATE NOCASE
);

CREATE TABLE [info] (
    [custfirst]    TEXT COLLATE NOCASE,
    [custlast]     TEXT COLLATE NOCASE,
    [custbusiness] TEXT COLLATE NOCASE,
    [custadd1]     TEXT COLLATE NOCASE,
    [custadd2]     TEXT COLLATE NOCASE,
    [custsub]      TEXT COLLATE NOCASE,
    [custstate]    TEXT COLLATE NOCASE,
    [custpost]     TEXT COLLATE NOCASE,
    [custcountry]  TEXT COLLATE NOCASE,
    [custph]       TEXT COLLATE NOCASE,
    [custfax]      TEXT COLLATE NOCASE,
    [custmob]      TEXT COLLATE NOCASE,
    [custemail]    TEXT COLLATE NOCASE
);

CREATE TABLE [System Messages] (
    [ID]          INTEGER PRIMARY KEY,
    [MessageType] INTEGER,
    [Message]     TEXT COLLATE NOCASE
);

-- Saved queries.
CREATE VIEW [MaxDTMFId] AS SELECT Max([id]) AS [MaxOfId] FROM [DTMF];
CREATE VIEW [MaxPlayListID] AS SELECT Max([ID]) AS [MaxOfId] FROM [Playlist];
CREATE VIEW [QryGroup] AS SELECT [Name] FROM [WavGroup] GROUP BY [Name] ORDER BY [Name];

-- Shipped rows.
INSERT INTO [Global Settings]
    ([Server], [Port], [Username], [Password], [timeout], [Secure], [Opt0], [Opt1], [Opt2], [Opt3], [Opt4],
     [DTMFLength], [firstrun], [UniqueID], [SoftVersion], [Version], [DF], [lastcompact])
VALUES ('', '', '', '', '10', 0, 0, 0, 0, 0, 0, '3', 1, '', '', '2.1', 'dd/MM/yyyy', '');

INSERT INTO [RingExt] ([ID], [Ext], [ExtSelect], [IP], [Port]) VALUES
    (0, '', 0, '', ''), (1, '', 0, '', ''), (2, '', 0, '', ''), (3, '', 0, '', ''), (4, '', 0, '', ''),
    (5, '', 0, '', ''), (6, '', 0, '', ''), (7, '', 0, '', ''), (8, '', 0, '', ''), (9, '', 0, '', '');

INSERT INTO [Functions] ([Id], [Function]) VALUES
    (1, 'Voice Mail'), (2, 'Extension'), (3, 'Forward'), (4, 'Line Out'), (5, 'Mail Box'), (6, 'SIP'),
    (7, 'PSTN');

INSERT INTO [WeekDayNames] ([WeekDay], [DayName]) VALUES
    (1, 'Sunday'), (2, 'Monday'), (3, 'Tuesday'), (4, 'Wednesday'), (5, 'Thursday'), (6, 'Friday'),
    (7, 'Saturday');

INSERT INTO [info]
    ([custfirst], [custlast], [custbusiness], [custadd1], [custadd2], [custsub], [custstate], [custpost],
     [custcountry], [custph], [custfax], [custmob], [custemail])
VALUES ('', '', '', '', '', '', '', '', '', '', '', '', '');

INSERT INTO [WavDirectory] ([FileName]) VALUES ('NONE'), ('You Are #');
