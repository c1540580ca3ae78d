#include "fiscal/uAutorizacao.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "fiscal/uSqlParametros.h"

#include <QSqlQuery>

namespace P = uSqlParametros;

TAutorizacao::TAutorizacao(TConexao *conector) : fConector(conector)
{
    if (!conector) {
        throw EParamError(QStringLiteral("Informe um conector"));
    }
}

void TAutorizacao::SetArquivo(const QString &arquivo)
{
    fArquivo = arquivo;
    slArquivo = CarregarArquivo(arquivo, fCabecalho.QtdeCampos());
}

void TAutorizacao::LerArquivo()
{
    try {
        Mensagem(QStringLiteral("Lendo o cabeçalho."));
        NaLinha(0, [&] { fCabecalho.LerLinha(slArquivo.value(0)); });
        Mensagem(QStringLiteral("Lendo os registros"));
        ConfigurarProgresso(0, int(slArquivo.size()) - 1, 0);
        QSqlQuery q = P::NovaConsulta(*fConector);
        P::Preparar(q, QStringLiteral("SELECT COUNT(*) qtde\nFROM rps\nWHERE numero = :numero"));
        for (int i = 1; i < slArquivo.size(); ++i) {
            if (slArquivo[i].trimmed().isEmpty()) {
                continue;
            }
            auto registro = std::make_unique<TRegistroDTL>();
            NaLinha(i, [&] { registro->LerLinha(slArquivo[i]); });
            q.bindValue(QStringLiteral(":numero"), P::Inteiro(registro->RpsNum()));
            P::Executar(q);
            // A number already known stays as it is, free or given.
            if (q.next() && P::LerInteiro(q.value(0)) == 0) {
                fRegistros.Add(registro.release());
            }
            Passo();
        }
        Mensagem(QStringLiteral("Leitura concluida"));
    } catch (const std::exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TAutorizacao.LerArquivo"), P::Mensagem(e));
    }
}

void TAutorizacao::GravarNoBD()
{
    try {
        Mensagem(QStringLiteral("Gravando novos RPS"));
        ConfigurarProgresso(0, int(fRegistros.Count()), 0);
        QSqlQuery q = P::NovaConsulta(*fConector);
        P::Preparar(q, QStringLiteral("INSERT IGNORE INTO rps\nSET\n  numero = :numero\n  ,codVer = :codVer"));
        for (const TRegistroDTL *r : fRegistros) {
            q.bindValue(QStringLiteral(":numero"), P::Inteiro(r->RpsNum()));
            q.bindValue(QStringLiteral(":codVer"), P::Texto(r->RpsCodVer()));
            P::Executar(q);
            Passo();
        }
        Mensagem(QStringLiteral("Gravação concluída."));
    } catch (const std::exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TAutorizacao.GravarNoBD"), P::Mensagem(e));
    }
}
