#include "clinic/ui/uFchConsultasAplicacao.h"

#include "core/CodedItems.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/uConvert.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/DateEditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/TextHelpersWidgets.h"
#include "registries/Dto.Produtos.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <cmath>

TfchConsultasAplicacao::TfchConsultasAplicacao(QWidget *parent)
    : TfchConsultasDialogo(parent, QStringLiteral("Ficha de aplicação"))
{
    setObjectName(QStringLiteral("fchConsultasAplicacao"));
    edtResponsavel = new TButtonEditEx;
    edtResponsavel->setObjectName(QStringLiteral("edtResponsavel"));
    edtResponsavel->setReadOnly(true);
    edtProduto = new TButtonEditEx;
    edtProduto->setObjectName(QStringLiteral("edtProduto"));
    edtProduto->setReadOnly(true);
    cbStatus = new TComboBoxEx2;
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    edtDataHora = new TDateEditEx;
    edtDataHora->setObjectName(QStringLiteral("edtDataHora"));
    edtDataHora->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    edtQuantidade = new TEditNumericEx;
    edtQuantidade->setObjectName(QStringLiteral("edtQuantidade"));
    // Millilitres with the two decimals of the prescription (2,50).
    edtQuantidade->SetDecimais(2);
    // Kept within the whole millilitres an older dose column held.
    LimitarA16Bits(edtQuantidade);
    edtValor = new TEditNumericEx;
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->SetDecimais(2);

    QHBoxLayout *l1 = Linha();
    liResponsavel = Item(l1, QStringLiteral("liResponsavel"), QStringLiteral("Responsável"), edtResponsavel);
    liProduto = Item(l1, QStringLiteral("liProduto"), QStringLiteral("Produto"), edtProduto);
    QHBoxLayout *l2 = Linha();
    Item(l2, QStringLiteral("liStatus"), QStringLiteral("Status"), cbStatus);
    Item(l2, QStringLiteral("liDataHora"), QStringLiteral("Data Hora"), edtDataHora);
    Item(l2, QStringLiteral("liQuantidade"), QStringLiteral("Qtde. (ml)"), edtQuantidade);
    liValor = Item(l2, QStringLiteral("liValor"), QStringLiteral("Valor"), edtValor);
    // The value goes with the application but is never shown.
    liValor->setVisible(false);
    Concluir();
    resize(645, 124);

    QStringList status;
    TConvert<DtoAplicacoes::TStatus>::PopulateListEnum(status);
    cbStatus->SetItems(status);

    LigarBusca(edtResponsavel, "edtResponsavelPropertiesButtonClick",
               [this] { edtResponsavelPropertiesButtonClick(); });
    LigarBusca(edtProduto, "edtProdutoPropertiesButtonClick", [this] { edtProdutoPropertiesButtonClick(); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { Proteger("BtnOkClick", [this] { BtnOkClick(); }); });
}

void TfchConsultasAplicacao::SetDto(TAplicacao *aDto)
{
    fDto = aDto;
    m_comissaoVendedor.reset();
    m_tipo.reset();
    m_idReceituarioPet.reset();
    if (!fDto) {
        return;
    }
    edtResponsavel->setText(fDto->idResponsavel.ToKey() + fDto->Responsavel.Value());
    edtProduto->setText(fDto->IdProduto.ToKey() + fDto->Nome.Value());
    cbStatus->SetItemIndex(int(fDto->Status.Value()));
    if (fDto->DataHora.Value().isValid()) {
        edtDataHora->setDateTime(fDto->DataHora.Value());
    }
    edtQuantidade->SetValue(fDto->Dosagem.Value().toDouble());
    edtValor->SetValue(fDto->ValUn.Value().toDouble());
    // An application of a prescription keeps its medicine, and its responsible when it has one.
    const bool livre = fDto->IdReceituarioPet.IsNull();
    liResponsavel->setEnabled(livre || fDto->idResponsavel.Value() <= 0);
    liProduto->setEnabled(livre);
}

void TfchConsultasAplicacao::edtResponsavelPropertiesButtonClick()
{
    if (!edtResponsavel->Button()->isEnabled() || !edtResponsavel->isEnabled()) {
        return;
    }
    const bool escolhido = PesquisarFuncionario(edtResponsavel, &m_comissaoVendedor);
    if (escolhido) {
        SetFocusSafe(edtProduto);
    }
}

void TfchConsultasAplicacao::edtProdutoPropertiesButtonClick()
{
    if (!edtProduto->Button()->isEnabled() || !edtProduto->isEnabled()) {
        return;
    }
    const QStringList sql = ConsultasDialogo_SqlMedicamentos();
    const bool escolhido = Pesquisar(
        QStringLiteral("Lista de Medicamentos"), sql, {QStringLiteral("tipo"), QStringLiteral("comissaoVenda")},
        [this](TDataSet &q) {
            edtProduto->setText(ConsultasDialogo_Codificado(q.FieldByName(QStringLiteral("ID"))->AsString(),
                                                            q.FieldByName(QStringLiteral("Nome"))->AsString()));
            edtValor->SetValue(q.FieldByName(QStringLiteral("Preço"))->AsCurrency().toDouble());
            edtQuantidade->SetValue(0);
            m_tipo = q.FieldByName(QStringLiteral("tipo"))->AsString();
        });
    if (escolhido) {
        SetFocusSafe(edtDataHora);
    }
}

TReturnBoolean TfchConsultasAplicacao::ValidarAplicacao()
{
    TReturnBoolean result;
    result.Clear();
    auto falha = [&result](const QString &mensagem, QWidget *foco) {
        result.Mensage = mensagem;
        SetFocusSafe(foco);
        return result;
    };
    if (ConsultasDialogo_Codigo(edtResponsavel->text()) < 1) {
        return falha(QStringLiteral("Selecione um responsável."), edtResponsavel);
    }
    const qint64 produto = ConsultasDialogo_Codigo(edtProduto->text());
    if (produto < 1) {
        return falha(QStringLiteral("Selecione um medicamento."), edtProduto);
    }
    if (cbStatus->currentIndex() < 1) {
        return falha(QStringLiteral("Selecione o status da aplicação."), cbStatus);
    }
    // Calendar months from today at 00:00: a day the month lacks becomes its last day.
    const QDate hoje = (Agora ? Agora() : QDateTime::currentDateTime()).date();
    const QDate minimo = hoje.addMonths(-12);
    const QDate maximo = hoje.addMonths(12);
    const QDateTime dataHora = edtDataHora->dateTime();
    if (dataHora <= QDateTime(minimo, QTime(0, 0))) {
        return falha(QStringLiteral("A data da plicação não pode ser inferior a data ") +
                         minimo.toString(QStringLiteral("dd/MM/yyyy")),
                     edtDataHora);
    }
    if (dataHora > QDateTime(maximo, QTime(0, 0))) {
        return falha(QStringLiteral("A data da plicação não pode ser superior a data ") +
                         maximo.toString(QStringLiteral("dd/MM/yyyy")),
                     edtDataHora);
    }
    if (!(edtQuantidade->Value() > 0)) {
        return falha(QStringLiteral("A quantidade deve ser maior que zero."), edtQuantidade);
    }
    // The dose is kept with two decimals: a third is refused, never cut.
    if (const qsizetype virgula = edtQuantidade->text().trimmed().indexOf(QLatin1Char(','));
        virgula >= 0 && edtQuantidade->text().trimmed().size() - virgula - 1 > 2) {
        return falha(QStringLiteral("Informe a quantidade com no máximo duas casas decimais."), edtQuantidade);
    }
    if (ListaReceituario && fDto->IdReceituarioPet.IsNull() && !m_idReceituarioPet) {
        for (const TReceituario *r : *ListaReceituario) {
            if (r->IdProduto.Value() != produto) {
                continue;
            }
            const int resposta =
                ShowMessageBox(QStringLiteral("Existe um prescrição para o medicamento ") + edtProduto->text() +
                                   QStringLiteral(".\rDeseja vincular a aplicação?"),
                               windowTitle(), MsgFlags::Question);
            if (resposta != MsgResult::Yes) {
                continue;
            }
            m_idReceituarioPet = r->IdReceituarioPet.Value();
            edtResponsavel->setText(r->IdPrescritor.ToKey() + r->Prescritor.Value());
            edtQuantidade->SetValue(r->Dosagem.Value().toDouble());
            edtValor->SetValue(r->ValUn.Value().toDouble());
            liResponsavel->setEnabled(false);
            liProduto->setEnabled(false);
            result.Mensage =
                QStringLiteral("A aplicação foi vinculada, por favor verifique os dados e clique novamente em salvar");
            return result;
        }
    }
    result.HasError = false;
    result.Value = true;
    return result;
}

void TfchConsultasAplicacao::BtnOkClick()
{
    if (!fDto || !BtnOk->isEnabled()) {
        return;
    }
    if (const TReturnBoolean v = ValidarAplicacao(); v.HasError) {
        ShowMessageBox(v.Mensage, windowTitle(), MsgFlags::Information);
        return;
    }
    fDto->IdProduto.SetValue(ConsultasDialogo_Codigo(edtProduto->text()));
    fDto->Nome.SetValue(TextWithoutBracketCode(edtProduto->text()));
    fDto->idResponsavel.SetValue(qint32(ConsultasDialogo_Codigo(edtResponsavel->text())));
    fDto->Responsavel.SetValue(TextWithoutBracketCode(edtResponsavel->text()));
    fDto->DataHora.SetValue(edtDataHora->dateTime());
    fDto->Status.SetValue(DtoAplicacoes::TStatus(cbStatus->currentIndex()));
    fDto->Qtde.SetValue(Currency::fromRaw(Currency::Scale));
    // The dose as typed, with its two decimals.
    fDto->Dosagem.SetValue(Currency::fromDouble(edtQuantidade->Value()).rounded(2));
    const Currency valor = Currency::fromDouble(edtValor->Value()).rounded(4);
    fDto->ValUn.SetValue(valor);
    fDto->VSubTotal.SetValue(valor);
    fDto->VTotal.SetValue(valor);
    if (m_comissaoVendedor) {
        fDto->PComissaoVendedor.SetValue(*m_comissaoVendedor);
    }
    if (m_tipo) {
        fDto->Tipo.SetValue(*m_tipo);
    }
    if (m_idReceituarioPet) {
        fDto->IdReceituarioPet.SetValue(*m_idReceituarioPet);
    }
    done(ResultadoOk);
}
