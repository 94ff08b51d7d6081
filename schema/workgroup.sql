-- Workgroup file (Zefra.mdw): the accounts of the system, its groups and who belongs to which.
-- Runs on a new, empty database. User and group names compare through Unicode case folding
-- (collation CASEFOLD, which the engine gives every connection): "ZOË" and "Zoë" are one name.

-- A user: 1 to 20 characters; the password column holds an Argon2id hash (libsodium's encoded
-- form, beginning "$argon2id$") or the empty text for an empty password, never a password.
CREATE TABLE wg_users (
    wu_name       TEXT(20)  COLLATE CASEFOLD NOT NULL PRIMARY KEY CHECK (length(wu_name) BETWEEN 1 AND 20),
    wu_pid        TEXT(20)  COLLATE NOCASE NOT NULL,
    wu_password   TEXT(128) COLLATE NOCASE NOT NULL DEFAULT ''
);

-- A group: up to 64 characters ("ZefraDataEntryPrivate" is 21). Users and groups share one
-- name space, so no group bears a user's name.
CREATE TABLE wg_groups (
    wg_name       TEXT(64)  COLLATE CASEFOLD NOT NULL PRIMARY KEY CHECK (length(wg_name) BETWEEN 1 AND 64),
    wg_pid        TEXT(20)  COLLATE NOCASE
);

-- Memberships: a user's rows go with the user, a group's with the group.
CREATE TABLE wg_members (
    wm_user       TEXT(20)  COLLATE CASEFOLD NOT NULL
        REFERENCES wg_users (wu_name) ON DELETE CASCADE ON UPDATE CASCADE,
    wm_group      TEXT(64)  COLLATE CASEFOLD NOT NULL
        REFERENCES wg_groups (wg_name) ON DELETE CASCADE ON UPDATE CASCADE,
    PRIMARY KEY (wm_user, wm_group)
);
CREATE INDEX idx_wm_group ON wg_members (wm_group);
