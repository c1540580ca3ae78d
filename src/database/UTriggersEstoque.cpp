#include "database/UTriggersEstoque.h"

#include "database/UDefComum.h"

namespace {

// Lines are indented by their depth in the trigger body; the generator of the journal
// triggers places them inside its own BEGIN ... END, so they never rely on being first.
QString UTriggersEstoque_Ind(int nivel)
{
    return QString(nivel * 2, QLatin1Char(' '));
}

QStringList UTriggersEstoque_Recuo(const QStringList &linhas, int nivel)
{
    QStringList r;
    for (const QString &l : linhas) {
        r << UTriggersEstoque_Ind(nivel) + l;
    }
    return r;
}

// Declarations and settings of every trigger that applies the production rule and the
// composition direction: CALCULAR_PRODUCAO_PROPRIA and MODULO_PRODUCAO, "N" when missing.
QStringList UTriggersEstoque_Configuracoes()
{
    return {
        QStringLiteral("DECLARE vCalcPropria VARCHAR(500);"),
        QStringLiteral("DECLARE vModo VARCHAR(1);"),
    };
}

QStringList UTriggersEstoque_LerConfiguracoes()
{
    return {
        QStringLiteral("SET vCalcPropria = COALESCE((SELECT `valor` FROM `configuracoes` WHERE `grupo` = 'ESTOQUE' "
                       "AND `chave` = 'CALCULAR_PRODUCAO_PROPRIA'), 'N');"),
        QStringLiteral("SET vModo = IF(COALESCE((SELECT `valor` FROM `configuracoes` WHERE `grupo` = 'ESTOQUE' "
                       "AND `chave` = 'MODULO_PRODUCAO'), 'N') = 'N', 'S', 'E');"),
    };
}

// The operation code of item `x` moves stock: none given, or one whose `estoque` is 0 (a
// code missing from `cfops` does not).
QString UTriggersEstoque_CfopMove(const QString &x)
{
    return QStringLiteral("(%1.`codCfop` IS NULL OR %1.`codCfop` = '' OR EXISTS (SELECT 1 FROM `cfops` cf "
                          "WHERE cf.`codCfop` = %1.`codCfop` AND cf.`estoque` = 0))")
        .arg(x);
}

// +1 for an entry movement, -1 for any other direction.
QString UTriggersEstoque_Sinal(const QString &modoMov)
{
    return QStringLiteral("IF(COALESCE(%1, '') = 'E', 1, -1)").arg(modoMov);
}

// Records the component rows that `selecao` yields (item, movement, stock location, component,
// quantity) in one statement, in its order: each row's key comes from the key trigger of
// `itens_composicao`, the next of its sequence on this server, and each row fires that table's
// stock trigger.
QStringList UTriggersEstoque_RegistrarComponentes(const QStringList &selecao)
{
    QStringList l{
        QStringLiteral("INSERT INTO `itens_composicao` (`idMovimentacao`, `idMovimentacaoItem`, `idEstoque`, "
                       "`idProduto`, `qtde`)"),
    };
    l << UTriggersEstoque_Recuo(selecao, 1);
    l.last() += QLatin1Char(';');
    return l;
}

// Components of a product's composition that are not services.
QStringList UTriggersEstoque_JoinComponentes(const QString &produto)
{
    return {
        QStringLiteral("JOIN `composicao` c ON c.`idComposto` = %1").arg(produto),
        QStringLiteral("JOIN `produtos` pc ON pc.`idProduto` = c.`idComponente`"),
        QStringLiteral("LEFT JOIN `grupo_produtos` g ON g.`idgrupoProduto` = pc.`idgrupoProduto`"),
    };
}

// ---- one item (triggers of itens) ----

// The state of the item row `x` (NEW or OLD) in the variables with suffix `s`.
QStringList UTriggersEstoque_DeclararItem(const QString &s)
{
    return {
        QStringLiteral("DECLARE vStMov%1 VARCHAR(1);").arg(s),
        QStringLiteral("DECLARE vModoMov%1 VARCHAR(1);").arg(s),
        QStringLiteral("DECLARE vManufatura%1 VARCHAR(1);").arg(s),
    };
}

// The movement of the item row `x`: its status and direction, in one read by its key.
QStringList UTriggersEstoque_LerMovimento(const QString &x, const QString &s)
{
    return {
        QStringLiteral("SELECT `stMov`, `modoMov` INTO vStMov%2, vModoMov%2 FROM `movimentacao` WHERE "
                       "`idMovimentacao` = %1.`idMovimentacao`;")
            .arg(x, s),
    };
}

QStringList UTriggersEstoque_LerProduto(const QString &x, const QString &s)
{
    return {
        QStringLiteral(
            "SET vManufatura%2 = (SELECT `tpManufatura` FROM `produtos` WHERE `idProduto` = %1.`idProduto`);")
            .arg(x, s),
    };
}

// The item row `x` is live: the test on its own columns that comes before any read.
QString UTriggersEstoque_ItemVivo(const QString &x)
{
    return QStringLiteral("COALESCE(%1.`cancelado`, '') = 'N'").arg(x);
}

// The item row counts for stock: its movement is emitted, it is live and its code moves stock.
QString UTriggersEstoque_ItemQualifica(const QString &x, const QString &s)
{
    return QStringLiteral("COALESCE(vStMov%2, '') = 'E' AND COALESCE(%1.`cancelado`, '') = 'N' AND %3")
        .arg(x, s, UTriggersEstoque_CfopMove(x));
}

QString UTriggersEstoque_ItemEstoqueProprio(const QString &s)
{
    return QStringLiteral("vCalcPropria = 'S' OR COALESCE(vManufatura%1, '') = 'T'").arg(s);
}

// Applies the item row `x` (sinal "+") or takes it back (sinal "-") on its product's stock.
QStringList UTriggersEstoque_EstoqueItem(const QString &x, const QString &s, QChar sinal)
{
    return {
        QStringLiteral("IF %1 THEN").arg(UTriggersEstoque_ItemEstoqueProprio(s)),
        QStringLiteral("  UPDATE `produtos_estoque`"),
        QStringLiteral("     SET `estoque` = COALESCE(`estoque`, 0) %1 %2 * COALESCE(%3.`qtde`, 0)")
            .arg(sinal)
            .arg(UTriggersEstoque_Sinal(QStringLiteral("vModoMov") + s), x),
        QStringLiteral("   WHERE `idProduto` = %1.`idProduto` AND COALESCE(%1.`qtde`, 0) <> 0;").arg(x),
        QStringLiteral("END IF;"),
    };
}

QStringList UTriggersEstoque_AplicarItem(const QString &x, const QString &s)
{
    QStringList selecao{
        QStringLiteral("SELECT %1.`idMovimentacao`, %1.`idMovimentacaoItem`, %1.`idEstoque`, c.`idComponente`,").arg(x),
        QStringLiteral("       COALESCE(%1.`qtde`, 0) * c.`qtde`").arg(x),
        QStringLiteral("FROM `composicao` c"),
        QStringLiteral("JOIN `produtos` pc ON pc.`idProduto` = c.`idComponente`"),
        QStringLiteral("LEFT JOIN `grupo_produtos` g ON g.`idgrupoProduto` = pc.`idgrupoProduto`"),
        QStringLiteral("WHERE c.`idComposto` = %1.`idProduto` AND COALESCE(g.`tipo`, '') <> 'S'").arg(x),
        QStringLiteral("ORDER BY c.`idComponente`"),
    };
    QStringList l{QStringLiteral("IF %1 THEN").arg(UTriggersEstoque_ItemQualifica(x, s))};
    l << UTriggersEstoque_Recuo(UTriggersEstoque_EstoqueItem(x, s, QLatin1Char('+')), 1);
    l << QStringLiteral("  IF COALESCE(vModoMov%1, '') = vModo AND COALESCE(vManufatura%1, '') = 'P' THEN").arg(s);
    l << UTriggersEstoque_Recuo(UTriggersEstoque_RegistrarComponentes(selecao), 2);
    l << QStringLiteral("  END IF;") << QStringLiteral("END IF;");
    return l;
}

// Takes the item row back: its own quantity, and the component rows it recorded (their
// delete trigger gives the components back).
QStringList UTriggersEstoque_DesfazerItem(const QString &x, const QString &s)
{
    QStringList l{QStringLiteral("IF %1 THEN").arg(UTriggersEstoque_ItemQualifica(x, s))};
    l << UTriggersEstoque_Recuo(UTriggersEstoque_EstoqueItem(x, s, QLatin1Char('-')), 1);
    l << QStringLiteral("  DELETE FROM `itens_composicao` WHERE `idMovimentacaoItem` = %1.`idMovimentacaoItem`;")
             .arg(x);
    l << QStringLiteral("END IF;");
    return l;
}

// ---- a whole movement (triggers of movimentacao) ----

QString UTriggersEstoque_ItemDoMovimentoQualifica()
{
    return QStringLiteral("COALESCE(i.`cancelado`, '') = 'N' AND ") + UTriggersEstoque_CfopMove(QStringLiteral("i"));
}

// Every product of the movement's qualifying items, by the signed sum of their quantities, in one
// statement: the grouped items in product order drive the join, and each stock row is reached by
// its key in that order (STRAIGHT_JOIN; the LIMIT keeps the order of the grouped rows), so that
// its lock is taken in product order and no other stock row is read or locked. The other order
// would let the server scan the stock table on a small catalogue and lock every row of it, and
// two workstations selling different products would wait on each other.
QStringList UTriggersEstoque_EstoqueMovimento(const QString &mov, const QString &modoMov, QChar sinal)
{
    return {
        QStringLiteral("UPDATE (SELECT i.`idProduto`, SUM(COALESCE(i.`qtde`, 0)) AS `qtde`"),
        QStringLiteral("          FROM `itens` i"),
        QStringLiteral("          JOIN `produtos` p ON p.`idProduto` = i.`idProduto`"),
        QStringLiteral("         WHERE i.`idMovimentacao` = %1").arg(mov),
        QStringLiteral("           AND ") + UTriggersEstoque_ItemDoMovimentoQualifica(),
        QStringLiteral("           AND (vCalcPropria = 'S' OR COALESCE(p.`tpManufatura`, '') = 'T')"),
        QStringLiteral("         GROUP BY i.`idProduto`"),
        QStringLiteral("         ORDER BY i.`idProduto`"),
        QStringLiteral("         LIMIT 18446744073709551615) m"),
        QStringLiteral("  STRAIGHT_JOIN `produtos_estoque` pe ON pe.`idProduto` = m.`idProduto`"),
        QStringLiteral("   SET pe.`estoque` = COALESCE(pe.`estoque`, 0) %1 %2 * m.`qtde`")
            .arg(sinal)
            .arg(UTriggersEstoque_Sinal(modoMov)),
        QStringLiteral(" WHERE m.`qtde` <> 0;"),
    };
}

// The component rows of the movement's items: deleted explicitly, since the cascade from a
// deleted movement or item fires no trigger and would keep the components consumed.
QString UTriggersEstoque_ApagarComponentesMovimento(const QString &mov)
{
    return QStringLiteral("DELETE FROM `itens_composicao` WHERE `idMovimentacaoItem` IN (SELECT `idMovimentacaoItem` "
                          "FROM `itens` WHERE `idMovimentacao` = %1);")
        .arg(mov);
}

QStringList UTriggersEstoque_ComponentesMovimento(const QString &mov)
{
    QStringList selecao{
        QStringLiteral("SELECT i.`idMovimentacao`, i.`idMovimentacaoItem`, i.`idEstoque`, c.`idComponente`,"),
        QStringLiteral("       COALESCE(i.`qtde`, 0) * c.`qtde`"),
        QStringLiteral("FROM `itens` i"),
        QStringLiteral("JOIN `produtos` p ON p.`idProduto` = i.`idProduto`"),
    };
    selecao << UTriggersEstoque_JoinComponentes(QStringLiteral("i.`idProduto`"));
    selecao << QStringLiteral("WHERE i.`idMovimentacao` = %1").arg(mov)
            << QStringLiteral("  AND ") + UTriggersEstoque_ItemDoMovimentoQualifica()
            << QStringLiteral("  AND COALESCE(p.`tpManufatura`, '') = 'P' AND COALESCE(g.`tipo`, '') <> 'S'")
            << QStringLiteral("ORDER BY i.`idMovimentacaoItem`, c.`idComponente`");
    return UTriggersEstoque_RegistrarComponentes(selecao);
}

// Wraps a body in the suspension test and a block of its own for its declarations.
QStringList UTriggersEstoque_Bloco(const QStringList &declaracoes, const QStringList &corpo)
{
    QStringList l{QStringLiteral("IF @exec_trigger IS NULL THEN"), QStringLiteral("  BEGIN")};
    l << UTriggersEstoque_Recuo(declaracoes, 2) << UTriggersEstoque_Recuo(corpo, 2);
    l << QStringLiteral("  END;") << QStringLiteral("END IF;");
    return l;
}

} // namespace

QStringList SQLSufixosProduto(const QString &linha, const QString &destino, const QString &origem)
{
    // A typed word holds no blank, so it lies inside one token of a column: the columns contain
    // it exactly when some suffix of a token begins with it. JSON_QUOTE escapes the quotes and
    // control characters, none of which holds a blank, so the blanks split the array's strings.
    const QString texto = QStringLiteral("CONCAT_WS(' ', %1.`idProduto`, %1.`codBarras`, %1.`nome`, %1.`un`, "
                                         "%1.`referencia`, %1.`localizacao`, %1.`descricao`)")
                              .arg(linha);
    return {QStringLiteral("INSERT IGNORE INTO %1 (`sufixo`, `nome`, `idProduto`)").arg(destino),
            QStringLiteral("SELECT DISTINCT LEFT(SUBSTRING(j.token, k.seq), 40), COALESCE(%1.`nome`, ''), "
                           "%1.`idProduto`")
                .arg(linha),
            QStringLiteral("FROM %1JSON_TABLE(CONCAT('[', REPLACE(JSON_QUOTE(%2), ' ', '\",\"'), ']'), '$[*]' "
                           "COLUMNS (token TEXT PATH '$')) j")
                .arg(origem, texto),
            // Each start of a suffix, numbered by a second JSON_TABLE (no numbers table, which
            // only MariaDB's sequence engine would give).
            QStringLiteral("JOIN JSON_TABLE(CONCAT('[', REPEAT('0,', GREATEST(CHAR_LENGTH(j.token) - 3, 0)), '0]'), "
                           "'$[*]' COLUMNS (seq FOR ORDINALITY)) k ON k.seq <= CHAR_LENGTH(j.token) - 2")};
}

TSQL SQLTriggersProdutos()
{
    // Not suspended by @exec_trigger: a product replayed from another server needs its stock
    // row and its suffixes too, and neither is ever journalled.
    QStringList insert{QStringLiteral("INSERT INTO `produtos_estoque` (`idProduto`) VALUES (NEW.`idProduto`);")};
    QStringList sufixos = SQLSufixosProduto(QStringLiteral("NEW"), QStringLiteral("`produtos_sufixos`"));
    sufixos.last() += QLatin1Char(';');
    insert += sufixos;
    QStringList update{
        QStringLiteral("IF NOT (OLD.`idProduto` <=> NEW.`idProduto` AND OLD.`codBarras` <=> NEW.`codBarras` AND "
                       "OLD.`nome` <=> NEW.`nome` AND OLD.`un` <=> NEW.`un` AND OLD.`referencia` <=> "
                       "NEW.`referencia` AND OLD.`localizacao` <=> NEW.`localizacao` AND OLD.`descricao` <=> "
                       "NEW.`descricao`) THEN"),
        QStringLiteral("  DELETE FROM `produtos_sufixos` WHERE `idProduto` = NEW.`idProduto`;"),
    };
    for (const QString &l : std::as_const(sufixos)) {
        update << QStringLiteral("  ") + l;
    }
    update << QStringLiteral("END IF;");
    return TSQL{.Insert = insert, .Update = update};
}

TSQL SQLTriggersProdutosEstoque()
{
    return TSQL{.Update = {
                    QStringLiteral("IF @exec_trigger IS NULL THEN"),
                    QStringLiteral("  SET @Versao = (SELECT `valor` FROM `configuracoes` WHERE `grupo` = 'MYSQL' AND "
                                   "`chave` = 'VERSAO_BD');"),
                    QStringLiteral("  INSERT INTO `sql_sync` (`ordem`, `tabela`, `transacao`, `versao`, `sql`)"),
                    QStringLiteral("  VALUES (7, 'produtos_estoque', 3, COALESCE(@Versao, 0), CONCAT('{\"Qtde\" : ', "
                                   "COALESCE(NEW.`estoque`, 0) - COALESCE(OLD.`estoque`, 0), ',\"idProduto\" : ', "
                                   "OLD.`idProduto`, '}'));"),
                    QStringLiteral("END IF;"),
                }};
}

TSQL SQLTriggersMovimentacao()
{
    // An emitted movement whose direction stays the same has moved its stock already; one
    // whose direction changes while emitted is taken back by the old direction and applied
    // by the new one, so that a later cancel gives back what was applied. Any other change (a
    // number, a key, a total) reads nothing.
    QStringList update{
        QStringLiteral("SET vMesmoEfeito = COALESCE(OLD.`stMov` = 'E' AND NEW.`stMov` = 'E' AND "
                       "OLD.`modoMov` <=> NEW.`modoMov`, 0);"),
        QStringLiteral("IF (COALESCE(OLD.`stMov`, '') = 'E' OR COALESCE(NEW.`stMov`, '') = 'E') AND vMesmoEfeito = 0 "
                       "THEN"),
    };
    update << UTriggersEstoque_Recuo(UTriggersEstoque_LerConfiguracoes(), 1);
    update << QStringLiteral("  IF COALESCE(OLD.`stMov`, '') = 'E' THEN");
    // The items follow a changed key by cascade before this trigger runs: NEW's key finds them.
    update << UTriggersEstoque_Recuo(UTriggersEstoque_EstoqueMovimento(QStringLiteral("NEW.`idMovimentacao`"),
                                                                       QStringLiteral("OLD.`modoMov`"),
                                                                       QLatin1Char('-')),
                                     2);
    update << QStringLiteral("    ") +
                  UTriggersEstoque_ApagarComponentesMovimento(QStringLiteral("NEW.`idMovimentacao`"));
    update << QStringLiteral("  END IF;");
    update << QStringLiteral("  IF COALESCE(NEW.`stMov`, '') = 'E' THEN");
    update << UTriggersEstoque_Recuo(UTriggersEstoque_EstoqueMovimento(QStringLiteral("NEW.`idMovimentacao`"),
                                                                       QStringLiteral("NEW.`modoMov`"),
                                                                       QLatin1Char('+')),
                                     2);
    update << QStringLiteral("    IF COALESCE(NEW.`modoMov`, '') = vModo THEN");
    update << UTriggersEstoque_Recuo(UTriggersEstoque_ComponentesMovimento(QStringLiteral("NEW.`idMovimentacao`")), 3);
    update << QStringLiteral("    END IF;") << QStringLiteral("  END IF;") << QStringLiteral("END IF;");

    QStringList del{QStringLiteral("IF COALESCE(OLD.`stMov`, '') = 'E' THEN")};
    del << UTriggersEstoque_Recuo(UTriggersEstoque_LerConfiguracoes(), 1);
    del << UTriggersEstoque_Recuo(UTriggersEstoque_EstoqueMovimento(QStringLiteral("OLD.`idMovimentacao`"),
                                                                    QStringLiteral("OLD.`modoMov`"), QLatin1Char('-')),
                                  1);
    del << QStringLiteral("END IF;");
    del << UTriggersEstoque_ApagarComponentesMovimento(QStringLiteral("OLD.`idMovimentacao`"));

    QStringList declUpdate = UTriggersEstoque_Configuracoes();
    declUpdate << QStringLiteral("DECLARE vMesmoEfeito INT;");
    return TSQL{
        .Update = UTriggersEstoque_Bloco(declUpdate, update),
        .Delete = UTriggersEstoque_Bloco(UTriggersEstoque_Configuracoes(), del),
    };
}

TSQL SQLTriggersItens()
{
    const QString novo = QStringLiteral("NEW");
    const QString velho = QStringLiteral("OLD");
    const QString sNovo = QStringLiteral("Novo");
    const QString sVelho = QStringLiteral("Velho");
    // The item's movement always exists (its foreign key): a read finds its row.
    const QString semLinha = QStringLiteral("DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;");

    // While its movement is being assembled (or is not in effect for any other reason) an item
    // moves nothing: a cancelled one is seen on its own columns, a live one by one read of its
    // movement by key; the settings and the product are read only for an item that moves stock.
    QStringList decl = UTriggersEstoque_Configuracoes() + UTriggersEstoque_DeclararItem(sNovo);
    QStringList insert{QStringLiteral("IF %1 THEN").arg(UTriggersEstoque_ItemVivo(novo))};
    insert << UTriggersEstoque_Recuo(UTriggersEstoque_LerMovimento(novo, sNovo), 1);
    insert << QStringLiteral("  IF COALESCE(vStMovNovo, '') = 'E' THEN");
    insert << UTriggersEstoque_Recuo(UTriggersEstoque_LerConfiguracoes() + UTriggersEstoque_LerProduto(novo, sNovo) +
                                         UTriggersEstoque_AplicarItem(novo, sNovo),
                                     2);
    insert << QStringLiteral("  END IF;") << QStringLiteral("END IF;");

    QStringList declUpdate = decl + UTriggersEstoque_DeclararItem(sVelho);
    QStringList update{QStringLiteral("IF %1 THEN").arg(UTriggersEstoque_ItemVivo(velho))};
    update << UTriggersEstoque_Recuo(UTriggersEstoque_LerMovimento(velho, sVelho), 1);
    update << QStringLiteral("END IF;");
    update << QStringLiteral("IF %1 THEN").arg(UTriggersEstoque_ItemVivo(novo));
    update << QStringLiteral("  IF NEW.`idMovimentacao` <=> OLD.`idMovimentacao` AND %1 THEN")
                  .arg(UTriggersEstoque_ItemVivo(velho));
    update << QStringLiteral("    SET vStMovNovo = vStMovVelho, vModoMovNovo = vModoMovVelho;");
    update << QStringLiteral("  ELSE");
    update << UTriggersEstoque_Recuo(UTriggersEstoque_LerMovimento(novo, sNovo), 2);
    update << QStringLiteral("  END IF;") << QStringLiteral("END IF;");
    update << QStringLiteral("IF COALESCE(vStMovVelho, '') = 'E' OR COALESCE(vStMovNovo, '') = 'E' THEN");
    update << UTriggersEstoque_Recuo(UTriggersEstoque_LerConfiguracoes() + UTriggersEstoque_LerProduto(velho, sVelho) +
                                         UTriggersEstoque_LerProduto(novo, sNovo) +
                                         UTriggersEstoque_DesfazerItem(velho, sVelho) +
                                         UTriggersEstoque_AplicarItem(novo, sNovo),
                                     1);
    update << QStringLiteral("END IF;");

    QStringList declDelete = UTriggersEstoque_Configuracoes() + UTriggersEstoque_DeclararItem(sVelho);
    QStringList del{QStringLiteral("IF %1 THEN").arg(UTriggersEstoque_ItemVivo(velho))};
    del << UTriggersEstoque_Recuo(UTriggersEstoque_LerMovimento(velho, sVelho), 1);
    del << QStringLiteral("  IF COALESCE(vStMovVelho, '') = 'E' THEN");
    del << UTriggersEstoque_Recuo(UTriggersEstoque_LerConfiguracoes() + UTriggersEstoque_LerProduto(velho, sVelho) +
                                      UTriggersEstoque_DesfazerItem(velho, sVelho),
                                  2);
    del << QStringLiteral("  END IF;") << QStringLiteral("END IF;");
    // Component rows recorded for the item go with it whatever it counted for: the cascade
    // that would remove them fires no trigger.
    del << QStringLiteral("DELETE FROM `itens_composicao` WHERE `idMovimentacaoItem` = OLD.`idMovimentacaoItem`;");

    return TSQL{
        .Insert = UTriggersEstoque_Bloco(decl << semLinha, insert),
        .Update = UTriggersEstoque_Bloco(declUpdate << semLinha, update),
        .Delete = UTriggersEstoque_Bloco(declDelete << semLinha, del),
    };
}

TSQL SQLTriggersItensComposicao()
{
    const QString tirar = QStringLiteral("UPDATE `produtos_estoque` SET `estoque` = COALESCE(`estoque`, 0) - "
                                         "COALESCE(NEW.`qtde`, 0) WHERE `idProduto` = NEW.`idProduto`;");
    const QString devolver = QStringLiteral("UPDATE `produtos_estoque` SET `estoque` = COALESCE(`estoque`, 0) + "
                                            "COALESCE(OLD.`qtde`, 0) WHERE `idProduto` = OLD.`idProduto`;");
    auto bloco = [](const QStringList &corpo) {
        return QStringList{QStringLiteral("IF @exec_trigger IS NULL THEN")} + UTriggersEstoque_Recuo(corpo, 1) +
               QStringList{QStringLiteral("END IF;")};
    };
    return TSQL{
        .Insert = bloco({tirar}),
        .Update = bloco({devolver, tirar}),
        .Delete = bloco({devolver}),
    };
}

QString NomeTriggerEstoque(const QString &tabela, TSincronizar evento)
{
    switch (evento) {
    case tsInsert:
        return tabela + QStringLiteral("_after_insert_tr");
    case tsUpdate:
        return tabela + QStringLiteral("_after_update_tr");
    case tsDelete:
        return tabela + QStringLiteral("_before_delete_tr");
    }
    return QString();
}

QList<TExtras> ExtrasTriggersEstoque(const QString &tabela, const TSQL &sql, bool definer)
{
    struct Evento
    {
        TSincronizar evento;
        const char *momento;
        const QStringList *linhas;
    };
    const Evento eventos[] = {
        {tsInsert, "AFTER INSERT", &sql.Insert},
        {tsUpdate, "AFTER UPDATE", &sql.Update},
        {tsDelete, "BEFORE DELETE", &sql.Delete},
    };
    QList<TExtras> extras;
    for (const Evento &e : eventos) {
        if (e.linhas->isEmpty()) {
            continue;
        }
        const QString nome = NomeTriggerEstoque(tabela, e.evento);
        QStringList criar{
            // Unqualified, as the journal triggers: run with the target as current database.
            QStringLiteral("CREATE %1TRIGGER `%2` %3 ON `%4`")
                .arg(definer ? QStringLiteral("DEFINER = CURRENT_USER ") : QString(), nome, QLatin1String(e.momento),
                     tabela),
            QStringLiteral("FOR EACH ROW"),
            QStringLiteral("BEGIN"),
        };
        criar << UTriggersEstoque_Recuo(*e.linhas, 1) << QStringLiteral("END");
        extras << TExtras{
            .Nome = QStringLiteral("Trigger ") + nome,
            .OrdemExecucao = oeDepoisDasFK,
            .SQLConsulta = DefConsultaQtdeTrigger(nome, tabela),
            .CampoRetConsulta = QStringLiteral("qtde"),
            .Igualdade = QStringLiteral("0"),
            .SQLsExecucao = {criar},
        };
    }
    return extras;
}
