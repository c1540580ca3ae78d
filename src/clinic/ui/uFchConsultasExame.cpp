#include "clinic/ui/uFchConsultasExame.h"

#include "core/CodedItems.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/TextHelpersWidgets.h"
#include "registries/Dto.Produtos.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>

using DtoExames::TTipoExame;

TfchConsultasExame::TfchConsultasExame(QWidget *parent)
    : TfchConsultasDialogo(parent, QStringLiteral("Ficha de exames"))
{
    setObjectName(QStringLiteral("fchConsultasExame"));
    edtSolicitante = new TButtonEditEx;
    edtSolicitante->setObjectName(QStringLiteral("edtSolicitante"));
    edtSolicitante->setReadOnly(true);
    edtSolicitante->setMinimumWidth(260);
    edtExame = new TButtonEditEx;
    edtExame->setObjectName(QStringLiteral("edtExame"));
    edtExame->setReadOnly(true);
    edtExame->setMinimumWidth(260);
    edtValor = new TEditNumericEx;
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->SetDecimais(2);
    edtValor->SetReadOnlyEx(true);
    edtValor->setFixedWidth(120);

    QHBoxLayout *l1 = Linha();
    Item(l1, QStringLiteral("liSolicitante"), QStringLiteral("Solicitante"), edtSolicitante);
    Item(l1, QStringLiteral("liExame"), QStringLiteral("Exame"), edtExame);
    QHBoxLayout *l2 = Linha();
    l2->addStretch(1);
    Item(l2, QStringLiteral("liValor"), QStringLiteral("Valor"), edtValor);
    Concluir();

    LigarBusca(edtSolicitante, "edtSolicitantePropertiesButtonClick",
               [this] { edtSolicitantePropertiesButtonClick(); });
    LigarBusca(edtExame, "edtExamePropertiesButtonClick", [this] { edtExamePropertiesButtonClick(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { Proteger("BtnOkClick", [this] { BtnOkClick(); }); });
    edtExame->clear();
    edtValor->clear();
}

void TfchConsultasExame::SetDto(TExame *aDto)
{
    fDto = aDto;
    m_comissaoVendedor.reset();
    m_exame.reset();
    if (!fDto) {
        return;
    }
    edtSolicitante->setText(fDto->IdSolicitante.ToKey() + fDto->Solicitante.Value());
    edtExame->setText(fDto->IdProduto.ToKey() + fDto->Nome.Value());
    if (fDto->ValUn.IsNull()) {
        edtValor->clear();
    } else {
        edtValor->SetValue(fDto->ValUn.Value().toDouble());
    }
}

void TfchConsultasExame::edtSolicitantePropertiesButtonClick()
{
    if (!edtSolicitante->Button()->isEnabled() || !edtSolicitante->isEnabled()) {
        return;
    }
    const bool escolhido = PesquisarFuncionario(edtSolicitante, &m_comissaoVendedor);
    if (escolhido) {
        SetFocusSafe(edtExame);
    }
}

void TfchConsultasExame::edtExamePropertiesButtonClick()
{
    if (!edtExame->Button()->isEnabled() || !edtExame->isEnabled()) {
        return;
    }
    const QStringList sql{
        "SELECT",
        "  p.idProduto AS ID,",
        "  p.nome AS Nome,",
        "  g.descricao AS Grupo,",
        "  g.tipo AS tipo,",
        "  p.valVenda AS Valor,",
        "  p.idAnalisador AS idAnalisador,",
        "  a.razaoSocial AS razaoSocial,",
        "  a.comissaoVenda AS comissaoVenda,",
        "  p.tipoExame AS tipoExame,",
        "  p.laudar AS laudar,",
        "  p.rapido AS rapido",
        "FROM produtos p",
        "INNER JOIN grupo_produtos g ON g.idGrupoProduto = p.idGrupoProduto",
        "LEFT JOIN pessoas a ON a.idPessoa = p.idAnalisador",
        QStringLiteral("WHERE p.status = 'A' AND p.tipoProd = %1").arg(int(TTipoProd::Exame)),
        "  AND (p.idProduto LIKE '%%'",
        "  OR p.nome LIKE '%%'",
        "  OR g.descricao LIKE '%%')",
        "ORDER BY p.idProduto",
    };
    const QStringList ocultar{QStringLiteral("tipo"),        QStringLiteral("idAnalisador"),
                              QStringLiteral("razaoSocial"), QStringLiteral("comissaoVenda"),
                              QStringLiteral("tipoExame"),   QStringLiteral("laudar"),
                              QStringLiteral("rapido")};
    Pesquisar(QStringLiteral("Lista auxiliar de Exames"), sql, ocultar, [this](TDataSet &q) {
        edtExame->setText(ConsultasDialogo_Codificado(q.FieldByName(QStringLiteral("ID"))->AsString(),
                                                      q.FieldByName(QStringLiteral("Nome"))->AsString()));
        edtValor->SetValue(q.FieldByName(QStringLiteral("Valor"))->AsCurrency().toDouble());
        TExamePicked e;
        e.IdAnalisador = q.FieldByName(QStringLiteral("idAnalisador"))->AsInteger();
        e.Analisador = q.FieldByName(QStringLiteral("razaoSocial"))->AsString();
        e.PComissaoAnalisador = q.FieldByName(QStringLiteral("comissaoVenda"))->AsCurrency();
        e.Tipo = q.FieldByName(QStringLiteral("tipo"))->AsString();
        e.TipoExame = TTipoExame(q.FieldByName(QStringLiteral("tipoExame"))->AsInteger());
        e.Laudar = q.FieldByName(QStringLiteral("laudar"))->AsString() == QLatin1String("S");
        e.Rapido = q.FieldByName(QStringLiteral("rapido"))->AsString() == QLatin1String("S");
        m_exame = e;
    });
}

TReturnBoolean TfchConsultasExame::ValidarExame() const
{
    TReturnBoolean result;
    result.Clear();
    if (ConsultasDialogo_Codigo(edtExame->text()) < 1) {
        result.Mensage = QStringLiteral("Selecione um exame");
        return result;
    }
    result.HasError = false;
    result.Value = true;
    return result;
}

void TfchConsultasExame::BtnOkClick()
{
    if (!fDto || !BtnOk->isEnabled()) {
        return;
    }
    if (const TReturnBoolean v = ValidarExame(); v.HasError) {
        ShowMessageBox(v.Mensage, windowTitle(), MsgFlags::Information);
        return;
    }
    fDto->IdSolicitante.SetValue(qint32(ConsultasDialogo_Codigo(edtSolicitante->text())));
    fDto->Solicitante.SetValue(TextWithoutBracketCode(edtSolicitante->text()));
    fDto->IdProduto.SetValue(ConsultasDialogo_Codigo(edtExame->text()));
    fDto->Nome.SetValue(TextWithoutBracketCode(edtExame->text()));
    fDto->Status.SetValue(DtoAmostrasExames::TStatus::Pendente);
    fDto->ValUn.SetValue(Currency::fromDouble(edtValor->Value()));
    fDto->Qtde.SetValue(Currency::fromRaw(Currency::Scale));
    fDto->VSubTotal.SetValue(fDto->ValUn.Value());
    fDto->VTotal.SetValue(fDto->ValUn.Value());
    if (m_comissaoVendedor) {
        fDto->PComissaoVendedor.SetValue(*m_comissaoVendedor);
    }
    if (m_exame) {
        fDto->IdAnalisador.SetValue(m_exame->IdAnalisador);
        fDto->Analisador.SetValue(m_exame->Analisador);
        fDto->PComissaoAnalisador.SetValue(m_exame->PComissaoAnalisador);
        fDto->Tipo.SetValue(m_exame->Tipo);
        fDto->TipoExame.SetValue(m_exame->TipoExame);
        fDto->Laudar.SetValue(m_exame->Laudar);
        fDto->Rapido.SetValue(m_exame->Rapido);
    }
    done(ResultadoOk);
}
