#include "accountingexport/URegGRP.h"

QString TipoGrupoFortes(const QString &subTipo)
{
    switch (UBaseFortes::InteiroOu(subTipo, 0)) {
    case 1:
        return QStringLiteral("2");
    case 2:
        return QStringLiteral("5");
    case 3:
        return QStringLiteral("3");
    case 4:
        return QStringLiteral("4");
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 99:
        return QStringLiteral("7");
    default:
        // 0, empty, and types the register does not foresee: never the kind of another group.
        return QStringLiteral("1");
    }
}

void TGRP::Gerar()
{
    Executar(QStringLiteral("GRP"), [this]() {
        const QString sql = QStringLiteral("SELECT\n  idgrupoProduto,\n  descricao,\n  SubTipo\nFROM grupo_produtos\n"
                                           "ORDER BY idgrupoProduto");
        for (const UBaseFortes::TLinhaFortes &l : UBaseFortes::ConsultarFortes(m_conexao, sql)) {
            const QString subTipo = l.Texto(QStringLiteral("SubTipo"));
            QString s = QStringLiteral("GRP");
            s += GetStrFortes(l.Texto(QStringLiteral("idgrupoProduto")));
            s += GetStrFortes(l.Texto(QStringLiteral("descricao")));
            s += GetStrFortes(TipoGrupoFortes(subTipo));
            s += GetStrFortes(subTipo);
            s += GetStrFortes(QString());
            append(s);
        }
    });
}
