#include "petshop/uAniversariantes.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

QString TAniversarianteDto::GetTableName() const
{
    return QStringLiteral("aniversariantes");
}

std::unique_ptr<TDto> TAniversarianteDto::Create() const
{
    return std::make_unique<TAniversarianteDto>();
}

int TAniversariantes::DiaDoAno(const QDate &aData)
{
    return aData.month() * 100 + aData.day();
}

void TAniversariantes::JanelaPadrao(const QDate &aHoje, QDate &aInicio, QDate &aFim)
{
    aInicio = aHoje.addDays(-1);
    aFim = aHoje.addDays(6);
}

namespace {

// The condition of the window on a date column: both ends included; over the year's end when
// the start comes after the end.
QString Aniversariantes_Condicao(const QString &aColuna, bool aViraOAno)
{
    const QString dia = QStringLiteral("CAST(DATE_FORMAT(%1, '%m%d') AS UNSIGNED)").arg(aColuna);
    if (aViraOAno) {
        return QStringLiteral("(%1 >= :inicio OR %1 <= :fim)").arg(dia);
    }
    return QStringLiteral("(%1 BETWEEN :inicio AND :fim)").arg(dia);
}

QStringList Aniversariantes_Sql(TListaAniversariantes aLista, bool aViraOAno)
{
    const bool pets = aLista == TListaAniversariantes::Pets;
    QStringList sql{
        QStringLiteral("SELECT"),
        pets ? QStringLiteral("  e.dtNascimento AS Nascimento,") : QStringLiteral("  p.dtNascimento AS Nascimento,"),
        QStringLiteral("  e.nome AS Pet,"),
        QStringLiteral("  p.razaoSocial AS Cliente,"),
        QStringLiteral("  p.tel,"),
        QStringLiteral("  p.cel,"),
        QStringLiteral("  c.uf,"),
        QStringLiteral("  c.cidade,"),
        QStringLiteral("  p.bairro,"),
        QStringLiteral("  p.logradouro,"),
        QStringLiteral("  p.numero,"),
        QStringLiteral("  p.cep,"),
        QStringLiteral("  p.complemento"),
    };
    if (pets) {
        sql << QStringLiteral("FROM pets AS e")
            << QStringLiteral("  LEFT JOIN pets_proprietarios AS t ON (t.idPet = e.idPet)")
            << QStringLiteral("  LEFT JOIN pessoas AS p ON (p.idPessoa = t.idPessoa)")
            << QStringLiteral("  LEFT JOIN cidades AS c ON (c.codCidade = p.codCidade)")
            << QStringLiteral("WHERE (e.dtObito IS NULL)")
            << QStringLiteral("  AND ") + Aniversariantes_Condicao(QStringLiteral("e.dtNascimento"), aViraOAno)
            << QStringLiteral("ORDER BY e.dtNascimento");
    } else {
        sql << QStringLiteral("FROM pessoas AS p")
            << QStringLiteral("  LEFT JOIN cidades AS c ON (c.codCidade = p.codCidade)")
            << QStringLiteral("  LEFT JOIN pets_proprietarios AS t ON (t.idPessoa = p.idPessoa)")
            << QStringLiteral("  LEFT JOIN pets AS e ON (e.idPet = t.idPet)")
            << QStringLiteral("WHERE ") + Aniversariantes_Condicao(QStringLiteral("p.dtNascimento"), aViraOAno)
            << QStringLiteral("ORDER BY p.dtNascimento");
    }
    return sql;
}

} // namespace

TReturnBoolean TAniversariantes::Listar(TConector *aConector, TListaAniversariantes aLista, const QDate &aInicio,
                                        const QDate &aFim, TObjLst<TAniversarianteDto> &aDestino)
{
    TReturnBoolean result;
    result.Clear();
    aDestino.Clear();
    const int inicio = DiaDoAno(aInicio);
    const int fim = DiaDoAno(aFim);
    try {
        QSqlQuery q(aConector->Db());
        q.setForwardOnly(true);
        if (!q.prepare(Aniversariantes_Sql(aLista, inicio > fim).join(QLatin1Char('\n')))) {
            result.Mensage = QStringLiteral("aniversariantes: ") + BLO::ErrorText(q);
            return result;
        }
        q.bindValue(QStringLiteral(":inicio"), inicio);
        q.bindValue(QStringLiteral(":fim"), fim);
        if (!q.exec()) {
            result.Mensage = QStringLiteral("aniversariantes: ") + BLO::ErrorText(q);
            return result;
        }
        // Every row is read before the list takes any.
        std::vector<std::unique_ptr<TAniversarianteDto>> linhas;
        const auto texto = [&q](const char *coluna) { return q.value(QString::fromLatin1(coluna)).toString(); };
        while (q.next()) {
            auto a = std::make_unique<TAniversarianteDto>();
            a->Nascimento.SetValue(q.value(QStringLiteral("Nascimento")).toDate());
            a->Cliente.SetValue(texto("Cliente"));
            a->Pet.SetValue(texto("Pet"));
            a->Contatos.SetValue(texto("tel") + QStringLiteral(" / ") + texto("cel"));
            a->Endereco.SetValue(texto("logradouro") + QStringLiteral(", ") + texto("numero") + QStringLiteral(", ") +
                                 texto("bairro") + QStringLiteral(", ") + texto("cidade") + QLatin1Char('-') +
                                 texto("uf") + QStringLiteral(", ") + texto("cep") + QStringLiteral(", ") +
                                 texto("complemento"));
            a->MarkRecorded();
            linhas.push_back(std::move(a));
        }
        for (std::unique_ptr<TAniversarianteDto> &a : linhas) {
            aDestino.Add(a.release());
        }
        result.HasError = false;
        result.Value = true;
    } catch (...) {
        result.Mensage = QStringLiteral("aniversariantes: ") + BLO::ExceptionText(std::current_exception());
    }
    return result;
}
